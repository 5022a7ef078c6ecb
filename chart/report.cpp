#include "chart/report.h"

#include <cstddef>

#include "chart/chart_tables.h"
#include "console/console.h"
#include "console/number_text.h"
#include "console/printer/printer.h"

namespace chart {
namespace {

using console::Ending;

constexpr std::string_view degreesKelvin = "\xF8K";
constexpr std::string_view angstrom = "\x8F";

void isotopeColumns(PrinterLine& out, const Isotope& isotope) {
  out.printNumber(int{isotope.massNumber});
  out.tabTo(10);
  out.printNumber(isotope.abundance);
  out.printText("%");
  out.tabTo(22);
  out.printNumber(isotope.isotopeMass);
  out.tabTo(35);
  out.printText(isotope.spin == -1.0f ? std::string("No Data") : console::numberText(isotope.spin));
}

}  // namespace

void PrinterLine::writeCharacter(std::uint8_t character) {
  if (column_ > lineWidth) lineEnd();
  bytes_.push_back(static_cast<char>(character));
  ++column_;
}

void PrinterLine::lineEnd() {
  bytes_ += "\r\n";
  column_ = 1;
}

std::string reportBytes(const ElementRecord& record) {
  PrinterLine out;
  const auto line = [&out](std::string_view text) { out.printText(text, Ending::lineEnd); };
  const auto labelled = [&out](std::string_view label, std::string_view text) {
    out.printText(label);
    out.printText(text, Ending::lineEnd);
  };

  line("GENERAL INFORMATION: ");
  line("");
  labelled("Element Name: ", record.name);
  labelled("Symbol: ", record.symbol);
  out.printText("Atomic number: ");
  out.printNumber(int{record.atomicNumber}, Ending::lineEnd);
  out.printText("Atomic weight: ");
  out.printNumber(record.atomicWeight, Ending::lineEnd);
  labelled("Element description: ", record.description);
  labelled("Mineral source: ", record.commonSources);
  out.printText("Year discovered: ");
  out.printText(record.yearDiscovered == 0 ? std::string("lost in antiquity")
                                           : console::numberText(int{record.yearDiscovered}));
  out.printText(" by ");
  out.printText(record.discoverer, Ending::lineEnd);
  line("");

  line("PROPERTIES: ");
  line("");
  out.printText("Melting pt: ");
  out.printNumber(int{record.meltingPoint});
  out.printText(degreesKelvin, Ending::lineEnd);
  out.printText("Boiling pt: ");
  out.printNumber(int{record.boilingPoint});
  out.printText(degreesKelvin, Ending::lineEnd);
  out.printText("Density: ");
  out.printNumber(record.density, Ending::lineEnd);
  out.printText("Electronegativity: ");
  out.printNumber(record.electronegativity, Ending::lineEnd);
  out.printText("ion. potential: ");
  out.printNumber(record.ionizationPotential, Ending::lineEnd);
  out.printText("Specific heat: ");
  out.printNumber(record.specificHeat, Ending::lineEnd);
  line("");

  line("ELECTRON CONFIGURATION:");
  line("");
  line("Shell   1   2   3   4   5   6   7  ");
  line("     ------------------------------");
  out.printText("     ");
  for (int shell = 1; shell <= shellCount; ++shell) {
    out.printText("  ");
    out.printMasked("##", record.shellElectrons[static_cast<std::size_t>(shell)]);
  }
  out.lineEnd();
  line("");

  line("OXIDATION STATES-IONIC RADII:");
  line("");
  out.printText("Ox. state", Ending::zone);
  out.printText("radius", Ending::lineEnd);
  for (std::size_t i = 1; i <= oxidationEntries; ++i) {
    const int state = record.oxidationState[i];
    const float radius = record.ionicRadius[i];
    if (state == 0 && radius == 0) break;
    out.printNumber(state, Ending::zone);
    out.printNumber(radius);
    out.printText(angstrom, Ending::lineEnd);
  }
  line("");

  line("STABLE ISOTOPES:");
  line("");
  line("Isotope  abundance  isotope mass  nuc. mag. spin");
  for (std::size_t i = 1; i <= stableIsotopes; ++i) {
    const Isotope& isotope = record.stableIsotope[i];
    if (isotope.massNumber == 0) break;
    isotopeColumns(out, isotope);
    out.lineEnd();
  }
  line("");

  line("UNSTABLE ISOTOPES: ");
  line("");
  line("Isotope  abundance  isotope mass  nuc. mag. spin  half-life  decay mode");
  for (std::size_t i = 1; i <= unstableIsotopes; ++i) {
    const UnstableIsotope& isotope = record.unstableIsotope[i];
    if (isotope.massNumber == 0) break;
    isotopeColumns(out, isotope);
    out.tabTo(51);
    out.printText(isotope.halfLife);
    out.tabTo(63);
    out.printText(isotope.decayMode, Ending::lineEnd);
  }
  line("\f");
  return out.bytes();
}

void printElementReport(console::Console& console, const ElementRecord& record, console::Printer& printer) {
  console.moveCursor(24, 1);
  console.printText(std::string(console::PrintTarget::lineWidth, ' '));
  console.moveCursor(24, 1);
  console.printText(reportPrompt);
  const console::Key key = console.waitKey();
  if (key != console::escapeKey) printer.print(reportBytes(record));
  console.setColours(0, 7);
  console.moveCursor(24, 1);
  console.printText(statusLine);
}

}  // namespace chart
