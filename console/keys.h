#pragma once
// A key as the programs see it: nothing, an ordinary character, or an extended key
// (code 0 followed by the PC scan code).

#include <cstdint>
#include <string>

namespace console {

struct Key {
  enum class Kind : std::uint8_t { none, ordinary, extended };
  Kind kind = Kind::none;
  std::uint8_t code = 0;  // the character for an ordinary key, the scan code for an extended one

  static constexpr Key ordinary(std::uint8_t character) { return {Kind::ordinary, character}; }
  static constexpr Key extended(std::uint8_t scanCode) { return {Kind::extended, scanCode}; }

  constexpr bool empty() const { return kind == Kind::none; }
  constexpr bool isOrdinary() const { return kind == Kind::ordinary; }
  constexpr bool isExtended() const { return kind == Kind::extended; }
  constexpr bool is(char character) const {
    return kind == Kind::ordinary && code == static_cast<std::uint8_t>(character);
  }
  // The key as the characters a PC keyboard read returns: "" , one character, or "\0" + scan code.
  std::string characters() const;

  constexpr bool operator==(const Key&) const = default;
};

namespace keycode {
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t escape = 27;
}  // namespace keycode

// The Escape key, the one way every dialog and menu is left.
inline constexpr Key escapeKey = Key::ordinary(keycode::escape);

namespace scan {
constexpr std::uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68;
constexpr std::uint8_t home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79, down = 80, pageDown = 81,
                       insert = 82, del = 83;
}  // namespace scan

}  // namespace console
