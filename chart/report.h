#pragma once
// The one-page printed report on the highlighted element (F5).

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/element_record.h"
#include "console/print_target.h"

namespace console {
class Console;
class Printer;
}  // namespace console

namespace chart {

// A printer line under the screen's print rules: 80 columns, a column count that starts
// again after every line end, CR LF for a line end, nothing scrolls.
class PrinterLine : public console::PrintTarget {
 public:
  int column() const override { return column_; }
  void writeCharacter(std::uint8_t character) override;
  void lineEnd() override;

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int column_ = 1;
};

inline constexpr std::string_view reportPrompt = "Put Printer at top of page - press any key. (ESC to end)";

// The report's bytes for `record`, form feed included.
[[nodiscard]] std::string reportBytes(const ElementRecord& record);

// Prompts on row 24, prints unless the key is Esc, and puts the status line back.
void printElementReport(console::Console& console, const ElementRecord& record, console::Printer& printer);

}  // namespace chart
