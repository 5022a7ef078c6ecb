#include "chart/info_windows.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "console/number_text.h"
#include "windows/window_library.h"

namespace chart {
namespace {

constexpr char degree = '\xF8';
constexpr char angstrom = '\x8F';

constexpr int radiiLineLength = 28;
constexpr int isotopeLineLength = 60;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The last `width` characters of `padding` blanks followed by `text`.
std::string rightAligned(const std::string& text, std::size_t width, std::size_t padding) {
  const std::string padded = blanks(padding) + text;
  return padded.size() > width ? padded.substr(padded.size() - width) : padded;
}

std::string fittedTo(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

std::string withoutLeadingBlank(std::string text) {
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Mass number, abundance, isotope mass and spin: the first 37 characters of an isotope line.
std::string isotopeColumns(const Isotope& isotope) {
  std::string line = rightAligned(console::numberText(int{isotope.massNumber}), 3, 3);
  line += blanks(2);
  line += rightAligned(console::numberText(isotope.abundance) + "%", 10, 11);
  line += blanks(1);
  line += rightAligned(console::numberText(isotope.isotopeMass), 10, 11);
  line += blanks(2);
  line += isotope.spin == -1.0f ? std::string("  no data") : rightAligned(console::numberText(isotope.spin), 9, 8);
  return line;
}

}  // namespace

std::vector<std::string> unitsLines() {
  return {
      "Periodic  Chart is  based on the  1987 IUPAC",
      "Table of Standard Atomic Weights. For radio-",
      "active  elements,  the mass  of the  isotope",
      "with the longest known half  life is  given.",
      std::string("Boiling, Melting points in ") + degree + " Kelvin @ 1 atm.",
      std::string("Densities in gram/cubic centimeter @ 293 ") + degree + "K ",
      std::string("I.P. - Volts,  Sp. Heat - g/cal-degK @ 293") + degree + "K",
  };
}

std::vector<std::string> radiiLines(const ElementRecord& record) {
  std::vector<std::string> lines;
  for (int i = 1; i <= oxidationEntries; ++i) {
    const int state = record.oxidationState[static_cast<std::size_t>(i)];
    const float radius = record.ionicRadius[static_cast<std::size_t>(i)];
    std::string line;
    if (state != 0) {
      const std::string charge =
          state > 0 ? "+" + withoutLeadingBlank(console::numberText(state)) : console::numberText(state);
      line = " Ion: " + charge;
      line += radius > 0 ? "  radius: " + console::numberText(radius) + angstrom + blanks(10)
                         : "  No Data" + blanks(11);
    } else {
      line = "   Atomic radius: ";
      line += radius > 0 ? console::numberText(radius) + angstrom + blanks(23) : " No Data" + blanks(22);
    }
    line.resize(radiiLineLength, ' ');
    lines.push_back(std::move(line));
    if (state == 0) break;
  }
  return lines;
}

std::vector<std::string> backgroundLines(const ElementRecord& record) {
  const std::string year = record.yearDiscovered == 0
                               ? "Year discovered: lost in antiquity      "
                               : "Year discovered: " + console::numberText(int{record.yearDiscovered}) + blanks(18);
  return {
      year,
      "Discoverer: " + record.discoverer,
      "Common sources: " + record.commonSources,
      "Description: " + record.description,
  };
}

std::vector<std::string> isotopeLines(const ElementRecord& record) {
  std::vector<std::string> lines;
  const auto add = [&lines](std::string line) { lines.push_back(fittedTo(std::move(line), isotopeLineLength)); };
  add("Stable Isotopes:");
  add("Number   abundance   mass   n.m. spin");
  for (int i = 1; i <= stableIsotopes; ++i) {
    const Isotope& isotope = record.stableIsotope[static_cast<std::size_t>(i)];
    if (isotope.massNumber == 0) break;
    add(isotopeColumns(isotope));
  }
  add("Unstable Isotopes:");
  add("Number   abundance   mass   n.m. spin  half-life  decay mode");
  for (int i = 1; i <= unstableIsotopes; ++i) {
    const UnstableIsotope& isotope = record.unstableIsotope[static_cast<std::size_t>(i)];
    if (isotope.massNumber == 0 || lines.size() >= maximumInfoLines) break;
    add(isotopeColumns(isotope) + blanks(2) + isotope.halfLife + blanks(1) + isotope.decayMode);
  }
  return lines;
}

InfoWindow infoWindow(int n, const ElementRecord& record) {
  InfoWindow window;
  switch (n) {
    case 1:
      window = {"@General Units Information (F1)", 16, 30, 48, 9, 31, unitsLines()};
      break;
    case 2:
      window = {"@Atomic radii (F2)", 2, 45, 32, 0, 47, radiiLines(record)};
      window.rows = static_cast<int>(window.lines.size()) + 2;
      break;
    case 3:
      window = {"@Background Information (F3)", 16, 1, 0, 6, 62, backgroundLines(record)};
      window.width = static_cast<int>(window.lines.front().size()) + 4;
      break;
    case 4:
      window = {"@Isotopic Information (F4)", 1, 1, 64, 0, 78, isotopeLines(record)};
      window.rows = static_cast<int>(window.lines.size()) + 2;
      break;
    default:
      throw std::invalid_argument("no information window " + std::to_string(n));
  }
  return window;
}

namespace {

void closeTop(int n, WindowStack& stack, windows::WindowLibrary& library) {
  --stack.openWindowCount;
  stack.windowLevel[static_cast<std::size_t>(n)] = 0;
  library.closeWindow(n, 1);
}

}  // namespace

void toggleInfoWindow(int n, WindowStack& stack, windows::WindowLibrary& library, console::Console& console,
                      const ElementRecord& record) {
  int& level = stack.windowLevel.at(static_cast<std::size_t>(n));
  if (stack.openWindowCount > 0 && level == stack.openWindowCount) {
    closeTop(n, stack, library);
    return;
  }
  if (level > 0) return;
  ++stack.openWindowCount;
  level = stack.openWindowCount;
  const InfoWindow window = infoWindow(n, record);
  // The radii window leaves these colours set for whatever prints next.
  if (n == 2) console.setColours(1, 7);
  library.makeWindow(n, window.title, window.top, window.left, window.width, window.rows, window.attribute,
                     infoWindowBorder);
  for (std::size_t i = 0; i < window.lines.size(); ++i) {
    library.PRINTW(window.lines[i], static_cast<int>(i) + 1, 2);
  }
}

void closeAllInfoWindows(WindowStack& stack, windows::WindowLibrary& library) {
  while (stack.openWindowCount > 0) {
    for (int n = 1; n <= infoWindowCount && stack.openWindowCount > 0; ++n) {
      if (stack.windowLevel[static_cast<std::size_t>(n)] == stack.openWindowCount) closeTop(n, stack, library);
    }
  }
}

}  // namespace chart
