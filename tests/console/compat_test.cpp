// The portable text conversions of console/compat.h, which the browser build uses, against
// the standard library's, which the native build uses: the same value (bit for bit), the
// same end and the same error for every text, so a number reads and prints alike in both.

#include "console/compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace console {
namespace {

template <class Value>
void expectSameReading(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // Distinct starting values: an error must leave the value as it was, in both.
  Value standard = Value(-7.25);
  Value portable = Value(-7.25);
  const auto a = std::from_chars(first, last, standard);
  const auto b = portableFromChars(first, last, portable);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
  EXPECT_EQ(a.ptr - first, b.ptr - first) << '"' << text << '"';
  if (std::isnan(standard)) {
    EXPECT_TRUE(std::isnan(portable)) << '"' << text << '"';
  } else {
    using Bits = std::conditional_t<sizeof(Value) == 4, std::uint32_t, std::uint64_t>;
    EXPECT_EQ(bitCast<Bits>(standard), bitCast<Bits>(portable))
        << '"' << text << "\": " << standard << " and " << portable;
  }
}

// The forms the file reader hands over, the edges of single and double precision, and
// texts that are no number or only begin with one.
const std::vector<std::string> readingCases = {
    "0", "-0", "0.0", "1", "-1", ".5", "5.", "0.1", "-0.7", "123456789012345678901234567890",
    "1e5", "1E5", "1e+5", "1e-5", "2.5e-3", "-3.75e2", "0.000001", "3.4028235e38", "3.4028236e38",
    "3.5e38", "1e39", "1.17549435e-38", "1.1754942e-38", "1e-40", "1e-45", "1.401298464324817e-45",
    "7.006492321624085e-46", "7.006492321624086e-46", "1e-46", "1e-50", "1.7976931348623157e308",
    "1.7976931348623159e308", "1e309", "2.2250738585072014e-308", "4.9e-324", "2.4703282292062328e-324",
    "1e-324", "1e-400", "0e-999", "0e999", "1e", "1e+", "1e-x", "1.5e3x", "--1", "-", "", ".", "-.",
    "abc", "+1", " 1", "0x10", "inf", "-inf", "INF", "infinity", "infinit", "nan", "NaN", "nan(123)",
    "0.30000000000000004", "9007199254740993", "0.1000000000000000055511151231257827", "8.589973e9",
};

TEST(CompatFromChars, ReadsEveryCaseAsTheStandardLibraryDoes) {
  for (const std::string& text : readingCases) {
    expectSameReading<float>(text);
    expectSameReading<double>(text);
  }
}

TEST(CompatFromChars, ReadsRandomNumbersAsTheStandardLibraryDoes) {
  std::mt19937_64 random(20240521);
  std::uniform_int_distribution<int> exponent(-330, 310);
  std::uniform_int_distribution<int> digitCount(1, 25);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 20000; ++i) {
    std::string text = i % 2 ? "-" : "";
    const int digits = digitCount(random);
    for (int d = 0; d < digits; ++d) {
      if (d == 1) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    text += "e" + std::to_string(exponent(random));
    expectSameReading<float>(text);
    expectSameReading<double>(text);
  }
}

void expectSamePrinting(double value, int precision) {
  char standard[128];
  char portable[128];
  const auto a = std::to_chars(standard, standard + sizeof standard, value, std::chars_format::scientific, precision);
  const auto b = portableToCharsScientific(portable, portable + sizeof portable, value, precision);
  ASSERT_EQ(a.ec, std::errc{});
  ASSERT_EQ(b.ec, std::errc{});
  EXPECT_EQ(std::string(standard, a.ptr), std::string(portable, b.ptr)) << value;
}

TEST(CompatToChars, PrintsAsTheStandardLibraryDoes) {
  // Halfway cases, the extremes, subnormals and powers of ten as the number masks see them.
  for (const double value : {0.0, 1.0, 0.5, 0.125, 2.5, 1e-5, 123.456, 9.9999999999999995e22, 1e23, 5e-324,
                             2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 0.3, 1.0 / 3, 2.0 / 3,
                             static_cast<double>(0.1f), static_cast<double>(3.4028235e38f), 1234567.5, 0.0000625}) {
    for (const int precision : {0, 6, 15, 16, 20}) expectSamePrinting(value, precision);
  }
  std::mt19937_64 random(77);
  for (int i = 0; i < 20000; ++i) {
    const double value = bitCast<double>(random() & 0x7FEF'FFFF'FFFF'FFFFULL);
    expectSamePrinting(value, 15);
    expectSamePrinting(static_cast<double>(static_cast<float>(value)), 15);
  }
}

TEST(CompatToChars, PrintsSignsWordsAndEveryPrecisionAsTheStandardLibraryDoes) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double value : {-0.0, -1.5, -2.5e-300, infinity, -infinity, nan, -nan, 9.5, 0.95, 99.5}) {
    for (int precision = 0; precision <= 20; ++precision) expectSamePrinting(value, precision);
  }
  std::mt19937_64 random(2026);
  std::uniform_int_distribution<int> precision(0, 40);
  for (int i = 0; i < 20000; ++i) {
    const double value = bitCast<double>(random() & 0xFFEF'FFFF'FFFF'FFFFULL);
    expectSamePrinting(value, precision(random));
    expectSamePrinting(static_cast<double>(static_cast<float>(value)), precision(random));
  }
}

TEST(CompatToChars, RefusesARoomTooSmall) {
  char room[8];
  EXPECT_EQ(portableToCharsScientific(room, room + sizeof room, 1.5, 15).ec, std::errc::value_too_large);
  std::vector<char> ample(1000);
  EXPECT_EQ(portableToCharsScientific(ample.data(), ample.data() + ample.size(), 1.5, 391).ec, std::errc::value_too_large);
}

TEST(CompatBitCast, KeepsEveryBit) {
  EXPECT_EQ(bitCast<std::uint32_t>(1.0f), 0x3F80'0000u);
  EXPECT_EQ(bitCast<std::uint64_t>(-0.0), 0x8000'0000'0000'0000ULL);
  EXPECT_EQ(bitCast<float>(0x7F80'0000u), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace console
