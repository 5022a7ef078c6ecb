#include "console/screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace console {

TextScreen::TextScreen() { fill(' ', 0x07); }

int TextScreen::offset(int row, int column) {
  assert(row >= 1 && row <= rows && column >= 1 && column <= columns);
  return ((row - 1) * columns + (column - 1)) * 2;
}

std::uint8_t TextScreen::character(int row, int column) const { return bytes_[static_cast<std::size_t>(offset(row, column))]; }

std::uint8_t TextScreen::attribute(int row, int column) const {
  return bytes_[static_cast<std::size_t>(offset(row, column) + 1)];
}

void TextScreen::put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
  auto at = static_cast<std::size_t>(offset(row, column));
  bytes_[at] = ch;
  bytes_[at + 1] = attr;
}

void TextScreen::setAttribute(int row, int column, std::uint8_t attr) {
  bytes_[static_cast<std::size_t>(offset(row, column) + 1)] = attr;
}

void TextScreen::putRun(int row, int column, std::string_view characters, std::uint8_t attr) {
  if (characters.empty()) return;
  assert(column + static_cast<int>(characters.size()) - 1 <= columns);
  std::uint8_t* cell = bytes_.data() + offset(row, column);
  for (const char c : characters) {
    *cell++ = static_cast<std::uint8_t>(c);
    *cell++ = attr;
  }
}

void TextScreen::copyRun(const TextScreen& from, int row, int first, int last) {
  assert(first <= last);
  const auto at = static_cast<std::size_t>(offset(row, first));
  std::memcpy(bytes_.data() + at, from.bytes_.data() + at, static_cast<std::size_t>(offset(row, last)) + 2 - at);
}

void TextScreen::fill(std::uint8_t ch, std::uint8_t attr) {
  for (std::size_t i = 0; i < bytes_.size(); i += 2) {
    bytes_[i] = ch;
    bytes_[i + 1] = attr;
  }
}

void TextScreen::scrollUp(int first, int last, std::uint8_t fillAttribute) {
  assert(first >= 1 && last <= rows && first <= last);
  const std::size_t rowBytes = columns * 2;
  auto* base = bytes_.data();
  std::memmove(base + static_cast<std::size_t>(first - 1) * rowBytes, base + static_cast<std::size_t>(first) * rowBytes,
               static_cast<std::size_t>(last - first) * rowBytes);
  for (int column = 1; column <= columns; ++column) put(last, column, ' ', fillAttribute);
}

std::string TextScreen::text(int row, int first, int last) const {
  std::string out;
  for (int column = first; column <= last; ++column) out.push_back(static_cast<char>(character(row, column)));
  return out;
}

}  // namespace console
