#include "console/terminal/ascii_fallback.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// Without UTF-8 the frames must still be frames: each box character becomes the line
// piece of the same shape (VT100 letters: l k m j corners, q horizontal, x vertical,
// t u w v tees, n cross).
TEST(AsciiFallback, BoxCharactersKeepTheirShape) {
  struct Case {
    std::uint8_t code;
    char line;
  };
  const Case cases[] = {
      {0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC4, 'q'}, {0xB3, 'x'}, {0xC3, 't'}, {0xB4, 'u'},
      {0xC2, 'w'}, {0xC1, 'v'}, {0xC5, 'n'}, {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xCD, 'q'},
      {0xBA, 'x'}, {0xCC, 't'}, {0xB9, 'u'}, {0xCB, 'w'}, {0xCA, 'v'}, {0xCE, 'n'}, {0xD5, 'l'}, {0xB8, 'k'},
      {0xD4, 'm'}, {0xBE, 'j'}, {0xC6, 't'}, {0xB5, 'u'}, {0xC7, 't'}, {0xB6, 'u'}, {0xD1, 'w'}, {0xCF, 'v'},
      {0xD8, 'n'}, {0xB2, 'a'}, {0xDB, '0'}, {0xF8, 'f'}, {0xF1, 'g'},
  };
  for (const Case& c : cases) {
    const AsciiGlyph glyph = asciiFallback(c.code);
    EXPECT_TRUE(glyph.lineDrawing) << std::hex << int(c.code);
    EXPECT_EQ(glyph.character, c.line) << std::hex << int(c.code);
  }
}

TEST(AsciiFallback, TextStaysReadable) {
  for (int code = 0x20; code < 0x7F; ++code) {
    const AsciiGlyph glyph = asciiFallback(static_cast<std::uint8_t>(code));
    EXPECT_EQ(glyph.character, static_cast<char>(code));
    EXPECT_FALSE(glyph.lineDrawing);
  }
  EXPECT_EQ(asciiFallback(0x00).character, ' ');
  EXPECT_EQ(asciiFallback(0x82).character, 'e');  // é
  EXPECT_EQ(asciiFallback(0x8F).character, 'A');  // Å
  EXPECT_EQ(asciiFallback(0xEB).character, 'd');  // δ
  EXPECT_EQ(asciiFallback(0x10).character, '>');
  EXPECT_EQ(asciiFallback(0xFF).character, ' ');
  // Nothing maps to a control character or to a byte above ASCII.
  for (int code = 0; code < 256; ++code) {
    const char c = asciiFallback(static_cast<std::uint8_t>(code)).character;
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
  }
}

}  // namespace
}  // namespace console
