#pragma once
// The text of a number and the number masks: pure functions of a value and a mask.

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// A 16-bit integer: a blank or "-", then the digits.
[[nodiscard]] std::string numberText(int value);
// The same text written into `out` (room for numberTextIntSize characters), for a loop
// that prints a counter at every step without building a string; returns its length.
constexpr std::size_t numberTextIntSize = 12;
std::size_t writeNumberText(int value, char* out) noexcept;
// A single-precision value: a blank or "-", then at most seven significant digits,
// rounded half-up on the eighth, no zero before the point, exponent form beyond that:
// 0.5f gives " .5", 10000005.0f gives " 1.000001E+07".
[[nodiscard]] std::string numberText(float value);
std::string numberText(double) = delete;

// A value through a mask of "+", "#" and "."; "%" leads a value too wide for it, and the
// digits round half-up: maskedText("####", 2.5) is "   3", maskedText("#", 12345) is
// "%12345". Integers and single-precision values both convert to double exactly.
[[nodiscard]] std::string maskedText(std::string_view mask, double value);

}  // namespace console
