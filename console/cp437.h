#pragma once
// Code page 437 to Unicode, for showing screen cells and for readable test output.

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

char32_t cp437ToUnicode(std::uint8_t code);
// Every byte of `text` as its code page 437 glyph, in UTF-8.
std::string cp437ToUtf8(std::string_view text);
std::string unicodeToUtf8(char32_t c);
// Appends `c` to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace console
