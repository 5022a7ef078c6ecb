#pragma once
// The print-item rules shared by the screen and the printer line: the fit rule, print
// zones, tabs and column skips. A target only needs a column, a way to write one
// character and a line end; one that can store a whole run of characters at once says so
// through writeRun.

#include <cstdint>
#include <string_view>

namespace console {

enum class Ending { none, zone, lineEnd };

class PrintTarget {
 public:
  static constexpr int lineWidth = 80;
  static constexpr int zoneWidth = 14;

  virtual ~PrintTarget() = default;

  // 1 to 81; 81 means the last character went into column 80.
  virtual int column() const = 0;
  // Writes one character at the column, wrapping first when the column is 81.
  virtual void writeCharacter(std::uint8_t character) = 0;
  virtual void lineEnd() = 0;
  // The characters one after another, exactly as writeCharacter would write them.
  virtual void writeRun(std::string_view characters);

  void printText(std::string_view text, Ending ending = Ending::none);
  // A 16-bit integer item: its number text and one blank.
  void printNumber(int value, Ending ending = Ending::none);
  // A single-precision item: its number text and one blank.
  void printNumber(float value, Ending ending = Ending::none);
  void printNumber(double, Ending = Ending::none) = delete;
  // Masked output is written without the fit rule.
  void printMasked(std::string_view mask, double value, Ending ending = Ending::none);
  void tabTo(int n);
  void skipColumns(int n);

 protected:
  void printItem(std::string_view text, Ending ending);
  void applyEnding(Ending ending);
  void writeBlanks(int count);
};

}  // namespace console
