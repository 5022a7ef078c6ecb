#pragma once
// The box-drawing characters of code page 437 by name, for every frame, rule and grid the
// programs draw. Plain names are the double lines, thin* the single ones; join* are single
// lines meeting a double frame, rule* a double rule between single sides. For example
// std::string(1, thinTeeRight) + std::string(8, thinHorizontal) + thinTeeLeft is "├────────┤".

#include <cstdint>

namespace console::box {

// Double lines: ═ ║ ╔ ╗ ╚ ╝ ╠ ╣ ╦ ╩ ╬
constexpr char horizontal = '\xCD', vertical = '\xBA', topLeft = '\xC9', topRight = '\xBB', bottomLeft = '\xC8',
               bottomRight = '\xBC', teeRight = '\xCC', teeLeft = '\xB9', teeDown = '\xCB', teeUp = '\xCA',
               cross = '\xCE';
// Single lines: ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼
constexpr char thinHorizontal = '\xC4', thinVertical = '\xB3', thinTopLeft = '\xDA', thinTopRight = '\xBF',
               thinBottomLeft = '\xC0', thinBottomRight = '\xD9', thinTeeRight = '\xC3', thinTeeLeft = '\xB4',
               thinTeeDown = '\xC2', thinTeeUp = '\xC1', thinCross = '\xC5';
// Single lines meeting a double frame: ╟ ╢ ╤ ╧
constexpr char joinRight = '\xC7', joinLeft = '\xB6', joinDown = '\xD1', joinUp = '\xCF';
// A double rule between single sides: ╒ ╕ ╘ ╛ ╞ ╡ ╪
constexpr char ruleTopLeft = '\xD5', ruleTopRight = '\xB8', ruleBottomLeft = '\xD4', ruleBottomRight = '\xBE',
               ruleTeeRight = '\xC6', ruleTeeLeft = '\xB5', ruleCross = '\xD8';

// The byte a screen cell holds for `c`.
constexpr std::uint8_t code(char c) { return static_cast<std::uint8_t>(c); }

}  // namespace console::box
