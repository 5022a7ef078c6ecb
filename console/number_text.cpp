#include "console/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/compat.h"
#include "console/failure.h"

namespace console {

namespace {

constexpr int expandedDigits = 16;
constexpr int numberTextDigits = 7;

// A magnitude as 16 significant digits d0.d1...d15 times 10^exponent; zero is all zeros
// with exponent 0.
struct Expansion {
  std::array<int, expandedDigits> digits{};
  int exponent = 0;

  // The digit standing for 10^power; zero outside the 16 digits.
  int digitAt(int power) const {
    const int index = exponent - power;
    return index >= 0 && index < expandedDigits ? digits[static_cast<std::size_t>(index)] : 0;
  }
};

Expansion expand(double magnitude) {
  // Scientific with 15 decimals is d.ddddddddddddddde±x: 16 significant digits, correctly
  // rounded from the exact binary value.
  std::array<char, 64> buffer{};
  const auto result =
      toCharsScientific(buffer.data(), buffer.data() + buffer.size(), magnitude, 15);
  Expansion out;
  out.digits[0] = buffer[0] - '0';
  for (std::size_t i = 1; i < expandedDigits; ++i) out.digits[i] = buffer[i + 1] - '0';
  std::from_chars(buffer.data() + expandedDigits + 2 + (buffer[expandedDigits + 2] == '+'), result.ptr, out.exponent);
  return out;
}

// Rounds the first `count` digits half-up on the digit after them; a carry out of the
// first digit gives "10...0" and raises the exponent. Count 1 to 16.
std::string roundedDigits(const Expansion& e, int count, int& exponent) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + e.digits[static_cast<std::size_t>(i)]));
  exponent = e.exponent;
  if (count < expandedDigits && e.digits[static_cast<std::size_t>(count)] >= 5) {
    int i = count - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  return digits;
}

std::string exponentText(int exponent) {
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return buffer.data();
}

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-INF" : "INF";
}

struct Mask {
  bool plus = false;
  bool point = false;
  int positions = 0;  // before the point, the "+" included
  int fraction = 0;
};

Mask parseMask(std::string_view mask) {
  Mask m;
  std::size_t at = 0;
  if (at < mask.size() && mask[at] == '+') {
    m.plus = true;
    ++m.positions;
    ++at;
  }
  int hashes = 0;
  while (at < mask.size() && mask[at] == '#') ++hashes, ++at;
  if (at < mask.size() && mask[at] == '.') {
    m.point = true;
    ++at;
    while (at < mask.size() && mask[at] == '#') ++m.fraction, ++at;
  }
  if (hashes == 0 || at != mask.size()) {
    throw Failure(Failure::Kind::fault, "Illegal function call", "number mask \"" + std::string(mask) + "\"");
  }
  m.positions += hashes;
  return m;
}

// Fill, sign, integer digits, point and fraction. Returns the fill; a negative fill is the
// shortfall, and then no blanks are written.
int layOut(std::string& out, const Mask& mask, char sign, std::string integer, const std::string& fraction) {
  // Without a point at least one digit must show, so a zero integer part is a digit.
  if (integer.empty() && !mask.point) integer = "0";
  const int signLength = sign ? 1 : 0;
  const int fill = mask.positions - static_cast<int>(integer.size()) - signLength;
  const bool leadingZero = integer.empty() && fill > 0;
  if (fill > 0) out.append(static_cast<std::size_t>(fill - (leadingZero ? 1 : 0)), ' ');
  if (sign) out.push_back(sign);
  if (leadingZero) out.push_back('0');
  out += integer;
  if (mask.point) {
    out.push_back('.');
    out += fraction;
  }
  return fill;
}

// The overflow form beyond a shortfall of 4: as many leading digits as the mask holds
// with one integer position given up, then the power of ten that scales them back.
std::string exponentOverflow(const Mask& mask, char sign, const Expansion& e) {
  int integerCount = mask.positions - 1;
  if (integerCount + mask.fraction == 0) integerCount = 1;
  const int shown = integerCount + mask.fraction;
  int exponent = 0;
  std::string digits = roundedDigits(e, std::min(shown, expandedDigits), exponent);
  digits.append(static_cast<std::size_t>(shown - static_cast<int>(digits.size())), '0');
  std::string out = "%";
  layOut(out, mask, sign, digits.substr(0, static_cast<std::size_t>(integerCount)),
         digits.substr(static_cast<std::size_t>(integerCount)));
  return out + exponentText(exponent - integerCount + 1);
}

}  // namespace

std::size_t writeNumberText(int value, char* out) noexcept {
  out[0] = value < 0 ? '-' : ' ';
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  return static_cast<std::size_t>(std::to_chars(out + 1, out + numberTextIntSize, magnitude).ptr - out);
}

std::string numberText(int value) {
  std::array<char, numberTextIntSize> text;
  return std::string(text.data(), writeNumberText(value, text.data()));
}

std::string numberText(float value) {
  const double exact = value;
  if (!std::isfinite(exact)) return (exact < 0 ? "" : " ") + nonFiniteText(exact);
  std::string out(1, exact < 0 ? '-' : ' ');
  int exponent = 0;
  std::string digits = roundedDigits(expand(std::fabs(exact)), numberTextDigits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") exponent = 0;
  const int n = static_cast<int>(digits.size());
  const int e = exponent - (n - 1);  // the magnitude is digits x 10^e
  if (std::abs(e) <= 7 && n + e <= 7) {
    if (e >= 0) {
      out += digits;
      out.append(static_cast<std::size_t>(e), '0');
    } else if (n + e > 0) {
      out += digits.substr(0, static_cast<std::size_t>(n + e));
      out.push_back('.');
      out += digits.substr(static_cast<std::size_t>(n + e));
    } else {
      out.push_back('.');
      out.append(static_cast<std::size_t>(-(n + e)), '0');
      out += digits;
    }
    return out;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  return out + exponentText(exponent);
}

std::string maskedText(std::string_view maskText, double value) {
  const Mask mask = parseMask(maskText);
  const char sign = value < 0 ? '-' : (mask.plus ? '+' : '\0');
  if (!std::isfinite(value)) return "%" + nonFiniteText(value);
  const Expansion e = expand(std::fabs(value));

  // The digits from 10^top down to 10^-fraction, rounded half-up on the next one down.
  const int top = std::max(e.exponent, 0);
  std::string digits;
  for (int power = top; power >= -mask.fraction; --power) digits.push_back(static_cast<char>('0' + e.digitAt(power)));
  if (e.digitAt(-mask.fraction - 1) >= 5) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) {
      ++digits[i - 1];
    } else {
      digits.insert(digits.begin(), '1');
    }
  }
  const std::size_t integerEnd = digits.size() - static_cast<std::size_t>(mask.fraction);
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  const std::string integer =
      firstNonZero < integerEnd ? digits.substr(firstNonZero, integerEnd - firstNonZero) : std::string();
  const std::string fraction = digits.substr(integerEnd);

  std::string out;
  const int fill = layOut(out, mask, sign, integer, fraction);
  if (fill >= 0) return out;
  if (fill >= -4) return "%" + out;
  return exponentOverflow(mask, sign, e);
}

}  // namespace console
