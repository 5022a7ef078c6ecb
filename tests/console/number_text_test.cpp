#include "console/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "console/failure.h"

namespace console {
namespace {

struct FloatCase {
  float value;
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FloatCase& c) {
  return out << "numberText(" << c.value << ") should be \"" << c.expected << "\"";
}

class FloatNumberText : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatNumberText, MatchesTheWrittenForm) { EXPECT_EQ(numberText(GetParam().value), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Examples, FloatNumberText,
    testing::Values(
        // The forms the screens show.
        FloatCase{0.5f, " .5"}, FloatCase{-2.5f, "-2.5"}, FloatCase{1.0f / 3.0f, " .3333333"},
        FloatCase{3.14159265f, " 3.141593"}, FloatCase{1e7f, " 1E+07"}, FloatCase{1.2345678e7f, " 1.234568E+07"},
        FloatCase{0.0000001f, " .0000001"}, FloatCase{0.00000001f, " 1E-08"},
        FloatCase{0.001234567f, " 1.234567E-03"}, FloatCase{0.0012345f, " .0012345"},
        FloatCase{0.00012345678f, " 1.234568E-04"},
        // The forms the files hold (after their leading blank).
        FloatCase{-0.25f, "-.25"}, FloatCase{123.25f, " 123.25"}, FloatCase{1200.0f, " 1200"},
        FloatCase{0.00000015f, " 1.5E-07"}, FloatCase{0.1f, " .1"}, FloatCase{-2.5e-8f, "-2.5E-08"},
        FloatCase{0.0f, " 0"},
        // Seven digits in fixed form at the top of the range; the eighth brings the exponent.
        FloatCase{9999999.0f, " 9999999"}, FloatCase{-1234567.0f, "-1234567"},
        FloatCase{12345680.0f, " 1.234568E+07"},
        // An exact half on the eighth digit rounds up, whatever the digit before it.
        FloatCase{10000005.0f, " 1.000001E+07"}, FloatCase{-10000015.0f, "-1.000002E+07"},
        // 1.99999988 rounds up through all seven digits.
        FloatCase{1.99999988f, " 2"},
        // Negative zero is zero: a blank, not a minus.
        FloatCase{-0.0f, " 0"},
        // Far ends of single precision.
        FloatCase{3.4028235e38f, " 3.402823E+38"}, FloatCase{1.4e-45f, " 1.401298E-45"}));

// The widest texts a single-precision value gives, written into a buffer of exactly the
// room the header promises: nothing goes past it.
TEST(FloatNumberText, TheWidestTextsFitTheirBuffer) {
  for (const float value : {-3.4028235e38f, -1.4e-45f, -1.17549435e-38f, -1.2345678e-8f, -0.00000012345678f,
                            -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN()}) {
    std::string buffer(numberTextFloatSize + 4, '#');
    const std::size_t length = writeNumberText(value, buffer.data());
    ASSERT_LE(length, numberTextFloatSize) << value;
    EXPECT_EQ(buffer.substr(numberTextFloatSize), "####") << value;
  }
}

TEST(IntegerNumberText, HasASignPlaceAndNoLeadingZeros) {
  EXPECT_EQ(numberText(5), " 5");
  EXPECT_EQ(numberText(-12), "-12");
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(32767), " 32767");
  EXPECT_EQ(numberText(-32768), "-32768");
  EXPECT_EQ(numberText(32001), " 32001");
}

TEST(NumberText, NonFiniteValuesStillGiveAText) {
  EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(numberText(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_EQ(numberText(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

struct MaskCase {
  const char* mask;
  double value;
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const MaskCase& c) {
  return out << "\"" << c.mask << "\" with " << c.value << " should be \"" << c.expected << "\"";
}

class MaskedText : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskedText, MatchesTheWrittenForm) { EXPECT_EQ(maskedText(GetParam().mask, GetParam().value), GetParam().expected); }

// Single-precision values come in as the float they are stored as.
constexpr double f(float value) { return value; }

INSTANTIATE_TEST_SUITE_P(
    ProgramMasks, MaskedText,
    testing::Values(
        MaskCase{"#", 3, "3"}, MaskCase{"#", 10, "%10"}, MaskCase{"##", 7, " 7"}, MaskCase{"####", 42, "  42"},
        MaskCase{"####", f(0.75f), "   1"}, MaskCase{"####", f(0.07f), "   0"}, MaskCase{"#####", 1000, " 1000"},
        MaskCase{"#.####", f(0.25f), "0.2500"}, MaskCase{"#.#####", f(0.731f), "0.73100"},
        MaskCase{"#.#####", f(-0.75f), "-.75000"}, MaskCase{"#.#####", f(12.25f), "%12.25000"},
        MaskCase{"#.########", f(0.5f), "0.50000000"}, MaskCase{"+#.####", f(-0.0625f), "-0.0625"},
        MaskCase{"+#.####", f(0.5f), "+0.5000"}, MaskCase{"+#.######", f(0.125f), "+0.125000"},
        MaskCase{"+#.##########", f(0.1f), "+0.1000000015"}, MaskCase{"+##.###", f(-1.5f), " -1.500"},
        MaskCase{"+##.###", f(-12.25f), "-12.250"}, MaskCase{"+##.###", f(123.456f), "%+123.456"},
        MaskCase{"+##.####", f(12.5f), "+12.5000"}, MaskCase{"+##.########", f(0.1f), " +0.10000000"},
        MaskCase{"+####.####", f(-123.25f), " -123.2500"}, MaskCase{"+#####.######", f(2.5f), "    +2.500000"},
        MaskCase{"######.######", f(-0.5f), "    -0.500000"},
        MaskCase{"#######.######", f(1234.5f), "   1234.500000"}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MaskedText,
    testing::Values(
        // The sign takes the only place a zero could have had.
        MaskCase{"#.#####", f(-0.75f), "-.75000"}, MaskCase{"+#.####", f(-0.75f), "-0.7500"},
        MaskCase{"#.##", f(0.5f), "0.50"}, MaskCase{"#.##", f(-0.5f), "-.50"},
        // Half-up at the units when there is no point.
        MaskCase{"####", 2.5, "   3"}, MaskCase{"####", -2.5, "  -3"}, MaskCase{"##", 9.5, "10"},
        MaskCase{"#", 9.5, "%10"},
        // Zero, and a value that only rounds to zero, which keeps its sign.
        MaskCase{"+##.###", 0, " +0.000"}, MaskCase{"#.#####", 0, "0.00000"}, MaskCase{"#", 0, "0"},
        MaskCase{"+##.###", f(-0.0004f), " -0.000"}, MaskCase{"####", f(-0.4f), "  -0"},
        // A digit must show, so a sign alone does not fit a one-place mask.
        MaskCase{"#", f(-0.3f), "%-0"},
        // Digits below the value's sixteenth show as zeros.
        MaskCase{"#.####################", f(0.1f), "0.10000000149011610000"},
        // A fraction below 0.1 starts with zeros; rounding carries into the units.
        MaskCase{"#.####", f(0.0625f), "0.0625"}, MaskCase{"#.###", f(0.0625f), "0.063"},
        MaskCase{"#.##", f(9.999f), "%10.00"},
        // Shortfall of 4 still shows the whole number; of 5 the exponent form.
        MaskCase{"#", 12345, "%12345"}, MaskCase{"#", 123456, "%1E+05"}, MaskCase{"#", -1234, "%-1234"},
        MaskCase{"#", -12345, "%-1E+04"},
        MaskCase{"#.#####", f(1.234567e5f), "%0.12346E+06"}, MaskCase{"+##.###", f(1.2345678e6f), "%+12.346E+05"},
        MaskCase{"####", 1.23456789e8, "% 123E+06"},
        // Rounding in the exponent form can carry into one more digit.
        MaskCase{"#.##", 999999, "%0.10E+07"}, MaskCase{"#.##", -123456, "%-.12E+06"}));

TEST(MaskedText, MalformedMaskIsAProgramFault) {
  for (const char* mask : {"", "+", ".##", "#,#", "##.#.", "#+", " #"}) {
    EXPECT_THROW(static_cast<void>(maskedText(mask, 1)), Failure) << '"' << mask << '"';
  }
}

}  // namespace
}  // namespace console
