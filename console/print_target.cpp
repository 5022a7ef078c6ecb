#include "console/print_target.h"

#include <string>

#include "console/number_text.h"

namespace console {

void PrintTarget::writeCharacters(std::string_view text) {
  for (char c : text) writeCharacter(static_cast<std::uint8_t>(c));
}

void PrintTarget::printItem(std::string_view text, Ending ending) {
  const int length = static_cast<int>(text.size());
  if (length > lineWidth + 1 - column() && column() != 1) lineEnd();
  writeCharacters(text);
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
        for (int i = 0; i < k; ++i) writeCharacter(' ');
      }
      return;
    }
  }
}

void PrintTarget::printText(std::string_view text, Ending ending) { printItem(text, ending); }

void PrintTarget::printNumber(int value, Ending ending) { printItem(numberText(value) + " ", ending); }

void PrintTarget::printNumber(float value, Ending ending) { printItem(numberText(value) + " ", ending); }

void PrintTarget::printMasked(std::string_view mask, double value, Ending ending) {
  writeCharacters(maskedText(mask, value));
  applyEnding(ending);
}

void PrintTarget::tabTo(int n) {
  if (n < 1) n = 1;
  const int target = (n - 1) % lineWidth + 1;
  if (column() > target) lineEnd();
  while (column() < target) writeCharacter(' ');
}

void PrintTarget::skipColumns(int n) {
  if (n < 0) n = 0;
  for (int i = 0; i < n % lineWidth; ++i) writeCharacter(' ');
}

}  // namespace console
