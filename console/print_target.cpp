#include "console/print_target.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/number_text.h"

namespace console {

namespace {

constexpr std::string_view blanks = "                                                                                ";
static_assert(blanks.size() == PrintTarget::lineWidth);

}  // namespace

void PrintTarget::writeRun(std::string_view characters) {
  for (char c : characters) writeCharacter(static_cast<std::uint8_t>(c));
}

void PrintTarget::writeBlanks(int count) {
  for (; count > 0; count -= lineWidth) writeRun(blanks.substr(0, static_cast<std::size_t>(std::min(count, lineWidth))));
}

void PrintTarget::printItem(std::string_view text, Ending ending) {
  const int length = static_cast<int>(text.size());
  if (length > lineWidth + 1 - column() && column() != 1) lineEnd();
  writeRun(text);
  applyEnding(ending);
}

void PrintTarget::applyEnding(Ending ending) {
  switch (ending) {
    case Ending::none: return;
    case Ending::lineEnd: lineEnd(); return;
    case Ending::zone: {
      const int k = zoneWidth - (column() - 1) % zoneWidth;
      if (k + zoneWidth > lineWidth + 1 - column() && column() != 1) {
        lineEnd();
      } else {
        writeBlanks(k);
      }
      return;
    }
  }
}

void PrintTarget::printText(std::string_view text, Ending ending) { printItem(text, ending); }

// No string is built: a run prints its counters at every pattern.
void PrintTarget::printNumber(int value, Ending ending) {
  std::array<char, numberTextIntSize + 1> text;
  const std::size_t length = writeNumberText(value, text.data());
  text[length] = ' ';
  printItem(std::string_view(text.data(), length + 1), ending);
}

void PrintTarget::printNumber(float value, Ending ending) { printItem(numberText(value) + " ", ending); }

void PrintTarget::printMasked(std::string_view mask, double value, Ending ending) {
  writeRun(maskedText(mask, value));
  applyEnding(ending);
}

void PrintTarget::tabTo(int n) {
  if (n < 1) n = 1;
  const int target = (n - 1) % lineWidth + 1;
  if (column() > target) lineEnd();
  writeBlanks(target - column());
}

void PrintTarget::skipColumns(int n) {
  if (n < 0) n = 0;
  writeBlanks(n % lineWidth);
}

}  // namespace console
