#include "tools/manual/figure_layout.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

namespace manual {
namespace {

// Parts of a box's edge may touch a neighbour's: text runs on a screen's cell grid do.
constexpr double touching = 0.5;
// Advance of an average character of a proportional font, in font sizes (DejaVu Sans's
// digits are 0.64, its lower case letters about 0.6); bold is wider still.
constexpr double averageAdvance = 0.62;
constexpr double boldFactor = 1.1;
constexpr double ascent = 0.76;
constexpr double descent = 0.24;

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t end = tag.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(tag.substr(start, end - start));
}

double numberIn(const std::optional<std::string>& text, double fallback) {
  return text ? std::strtod(text->c_str(), nullptr) : fallback;
}

std::string unescaped(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      const std::size_t end = text.find(';', i);
      if (end != std::string_view::npos) {
        const std::string_view entity = text.substr(i, end - i + 1);
        result += entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&quot;" ? "\"" : "&";
        i = end;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

std::size_t characterCount(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The font size that a <style> rule for text sets, for texts without their own.
double styleFontSize(std::string_view svg) {
  const std::size_t at = svg.find("font-size:");
  if (at == std::string_view::npos) return 16;
  return std::strtod(std::string(svg.substr(at + 10, 12)).c_str(), nullptr);
}

bool intersect(const TextBox& a, const TextBox& b) {
  return a.left < b.right - touching && b.left < a.right - touching && a.top < b.bottom - touching &&
         b.top < a.bottom - touching;
}

// Whether the segment from (x1, y1) to (x2, y2) passes through the box (Liang-Barsky).
bool crosses(const TextBox& box, double x1, double y1, double x2, double y2) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const std::pair<double, double> sides[] = {
      {-dx, x1 - box.left}, {dx, box.right - x1}, {-dy, y1 - box.top}, {dy, box.bottom - y1}};
  for (const auto& [p, q] : sides) {
    if (p == 0) {
      if (q < 0) return false;
      continue;
    }
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

std::vector<std::pair<double, double>> polylinePoints(std::string_view tag) {
  std::vector<std::pair<double, double>> points;
  const std::optional<std::string> list = attribute(tag, "points");
  if (!list) return points;
  std::istringstream in(*list);
  for (std::string point; in >> point;) {
    const std::size_t comma = point.find(',');
    if (comma == std::string::npos) continue;
    points.emplace_back(std::strtod(point.substr(0, comma).c_str(), nullptr),
                        std::strtod(point.substr(comma + 1).c_str(), nullptr));
  }
  return points;
}

std::string quoted(const TextBox& box) { return "\"" + box.text + "\""; }

}  // namespace

std::vector<TextBox> textBoxes(std::string_view svg) {
  std::vector<TextBox> boxes;
  const double styled = styleFontSize(svg);
  for (std::size_t at = svg.find("<text "); at != std::string_view::npos; at = svg.find("<text ", at + 1)) {
    const std::size_t tagEnd = svg.find('>', at);
    const std::size_t close = svg.find("</text>", tagEnd);
    if (tagEnd == std::string_view::npos || close == std::string_view::npos) break;
    const std::string_view tag = svg.substr(at, tagEnd - at);
    const std::string content = unescaped(svg.substr(tagEnd + 1, close - tagEnd - 1));
    const double x = numberIn(attribute(tag, "x"), 0);
    const double y = numberIn(attribute(tag, "y"), 0);
    const double size = numberIn(attribute(tag, "font-size"), styled);
    double width = numberIn(attribute(tag, "textLength"), -1);
    if (width < 0) {
      width = static_cast<double>(characterCount(content)) * size * averageAdvance;
      if (attribute(tag, "font-weight") == "bold") width *= boldFactor;
    }
    const std::string anchor = attribute(tag, "text-anchor").value_or("start");
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    TextBox box{content, left, y - ascent * size, left + width, y + descent * size};
    // A quarter turn back about its own anchor (the only rotation the figures use): a
    // point (dx, dy) from the anchor goes to (dy, -dx), so the box runs upwards.
    if (const std::optional<std::string> transform = attribute(tag, "transform");
        transform && transform->starts_with("rotate(-90")) {
      box = {content, x - ascent * size, y - (box.right - x), x + descent * size, y - (box.left - x)};
    }
    boxes.push_back(box);
  }
  return boxes;
}

std::vector<std::string> layoutFaults(std::string_view svg) {
  std::vector<std::string> faults;
  const std::vector<TextBox> boxes = textBoxes(svg);
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      if (intersect(boxes[a], boxes[b])) faults.push_back(quoted(boxes[a]) + " runs into " + quoted(boxes[b]));
    }
  }
  for (std::size_t at = svg.find("<polyline "); at != std::string_view::npos; at = svg.find("<polyline ", at + 1)) {
    const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    const auto points = polylinePoints(tag);
    for (const TextBox& box : boxes) {
      for (std::size_t k = 1; k < points.size(); ++k) {
        if (crosses(box, points[k - 1].first, points[k - 1].second, points[k].first, points[k].second)) {
          faults.push_back(quoted(box) + " is drawn across a curve");
          break;
        }
      }
    }
  }
  return faults;
}

}  // namespace manual
