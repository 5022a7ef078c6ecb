#pragma once
// The text of a number and the number masks: pure functions of a value and a mask.

#include <string>
#include <string_view>

namespace console {

// A 16-bit integer: a blank or "-", then the digits.
std::string numberText(int value);
// A single-precision value: a blank or "-", then at most seven significant digits,
// no zero before the point, exponent form beyond that.
std::string numberText(float value);
std::string numberText(double) = delete;

// A value through a mask of "+", "#" and "."; "%" leads a value too wide for it.
// Integers and single-precision values both convert to double exactly.
std::string maskedText(std::string_view mask, double value);

}  // namespace console
