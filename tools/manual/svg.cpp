#include "tools/manual/svg.h"

#include <cmath>
#include <cstdio>

namespace manual {

std::string number(double value, int decimals) {
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result = text;
  if (result.find('.') != std::string::npos) {
    while (result.back() == '0') result.pop_back();
    if (result.back() == '.') result.pop_back();
  }
  return result;
}

std::string escaped(std::string_view text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

Svg::Svg(double width, double height, std::string_view title) : width_(width), height_(height), title_(title) {}

Svg& Svg::add(std::string_view markup) {
  body_ += markup;
  body_ += '\n';
  return *this;
}

namespace {
std::string spaced(std::string_view extra) { return extra.empty() ? std::string() : " " + std::string(extra); }
}  // namespace

Svg& Svg::rect(double x, double y, double width, double height, std::string_view fill, std::string_view extra) {
  return add("<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" +
             number(height) + "\" fill=\"" + std::string(fill) + "\"" + spaced(extra) + "/>");
}

Svg& Svg::line(double x1, double y1, double x2, double y2, std::string_view stroke, double strokeWidth,
               std::string_view extra) {
  return add("<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
             "\" stroke=\"" + std::string(stroke) + "\" stroke-width=\"" + number(strokeWidth) + "\"" + spaced(extra) +
             "/>");
}

Svg& Svg::circle(double x, double y, double radius, std::string_view fill, std::string_view extra) {
  return add("<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(radius) + "\" fill=\"" +
             std::string(fill) + "\"" + spaced(extra) + "/>");
}

Svg& Svg::text(double x, double y, std::string_view content, std::string_view extra) {
  return add("<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + spaced(extra) + ">" + escaped(content) +
             "</text>");
}

std::string Svg::str() const {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width_) + "\" height=\"" + number(height_) +
         "\" viewBox=\"0 0 " + number(width_) + " " + number(height_) + "\" role=\"img\">\n<title>" + escaped(title_) +
         "</title>\n" + body_ + "</svg>\n";
}

}  // namespace manual
