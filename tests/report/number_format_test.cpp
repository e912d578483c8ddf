#include "report/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

namespace tevo {
namespace {

struct ValueCase {
  double x;
  int w;
  const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << std::setprecision(17) << c.x << " in " << c.w;
}

class ValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, WritesTheFieldExactly) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(ValueText(c.x, c.w), c.text);
}

// The decimal-places table, the markers and the bounds of the search.
INSTANTIATE_TEST_SUITE_P(
    DecadeTable, ValueTextTest,
    ::testing::Values(ValueCase{12345.6, 9, "    12346"}, ValueCase{1234.56, 9, "   1234.6"},
                      ValueCase{-179.99, 9, "  -179.99"}, ValueCase{57.29577, 9, "   57.296"},
                      ValueCase{1.0793, 9, "   1.0793"}, ValueCase{-0.7, 9, " -0.70000"},
                      ValueCase{0.02, 9, " 0.020000"}, ValueCase{0.005, 9, "0.0050000"},
                      ValueCase{0.00025, 9, "0.00025000"},
                      ValueCase{0.0000123456, 9, "0.000012346"},
                      ValueCase{-0.0000123456, 9, "-0.000012346"}));

INSTANTIATE_TEST_SUITE_P(
    DecadeBounds, ValueTextTest,
    ::testing::Values(ValueCase{1.0, 9, "   1.0000"}, ValueCase{0.1, 9, "  0.10000"},
                      ValueCase{0.01, 9, " 0.010000"}, ValueCase{0.001, 9, "0.0010000"},
                      ValueCase{0.0001, 9, "0.00010000"}, ValueCase{10000.0, 9, "    10000"},
                      ValueCase{1.0e-5, 9, " 1.00E-05"}, ValueCase{1.0e-6, 9, " 1.00E-06"},
                      ValueCase{2.5e-6, 9, " 2.50E-06"}, ValueCase{100000.0, 9, " 1.00E+05"},
                      ValueCase{-250000.0, 9, "-2.50E+05"}, ValueCase{123456.0, 9, " 1.23E+05"}));

INSTANTIATE_TEST_SUITE_P(
    Markers, ValueTextTest,
    ::testing::Values(ValueCase{0.0, 9, "        0"}, ValueCase{-0.0, 9, "        0"},
                      ValueCase{5.0e-7, 9, "        0"}, ValueCase{-5.0e-7, 9, "        0"},
                      ValueCase{9.9999999e-7, 9, "        0"}, ValueCase{1.0e37, 9, "UNBOUNDED"},
                      ValueCase{-1.0e37, 9, "UNBOUNDED"}, ValueCase{1.0e37, 8, "NBOUNDED"},
                      ValueCase{0.0, 8, "       0"}, ValueCase{1.0e37, 14, "   UNBOUNDED"},
                      ValueCase{0.0, 14, "           0"}, ValueCase{2.0e37, 9, " 2.00E+37"}));

// Carries lengthen the text; the decimals were chosen before rounding.
INSTANTIATE_TEST_SUITE_P(Carries, ValueTextTest,
                         ::testing::Values(ValueCase{9.99996, 9, "  10.0000"},
                                           ValueCase{99999.99, 9, "   100000"},
                                           ValueCase{-0.0999996, 9, "-0.100000"},
                                           ValueCase{9.996e-6, 9, " 1.00E-05"},
                                           ValueCase{999999.0, 9, " 1.00E+06"},
                                           ValueCase{0.000099999996, 9, "0.000100000"}));

INSTANTIATE_TEST_SUITE_P(LinkDataWidth, ValueTextTest,
                         ::testing::Values(ValueCase{0.12628, 8, " 0.12628"},
                                           ValueCase{0.02, 8, "0.020000"},
                                           ValueCase{0.1, 8, " 0.10000"},
                                           ValueCase{2.5e-6, 8, " 2.5E-06"},
                                           ValueCase{-250000.0, 8, "-2.5E+05"}));

// The value is rounded to 11 significant digits first, from its exact binary
// value; the five shown digits are rounded from that decimal. Each of these
// doubles has a 5 as its 12th significant digit.
INSTANTIATE_TEST_SUITE_P(DoubleRounding, ValueTextTest,
                         ::testing::Values(
                             // 1.00004999995000010...: up to 1.0000500000, then up again.
                             ValueCase{1.00004999995, 9, "   1.0001"},
                             // 3.00004999994999987...: down to 3.0000499999.
                             ValueCase{3.00004999995, 9, "   3.0000"},
                             // 0.100004999994999996...: seventeen digits read as the
                             // half-way point; the exact value lies below it.
                             ValueCase{0.100004999995, 9, "  0.10000"},
                             // 12449999999.5 exactly: the half-way point rounds up.
                             ValueCase{12449999999.5, 9, " 1.25E+10"}));

INSTANTIATE_TEST_SUITE_P(
    NotFinite, ValueTextTest,
    ::testing::Values(ValueCase{std::numeric_limits<double>::quiet_NaN(), 9, "      NaN"},
                      ValueCase{-std::numeric_limits<double>::quiet_NaN(), 9, "      NaN"},
                      ValueCase{std::numeric_limits<double>::infinity(), 9, "      Inf"},
                      ValueCase{-std::numeric_limits<double>::infinity(), 8, "    -Inf"}));

struct FormCase {
  double x;
  int w;
  int d;  // -1: the exponent form
  const char* text;
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << std::setprecision(17) << c.x << " w " << c.w << " d " << c.d;
}

class FormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTest, WritesTheTextExactly) {
  const FormCase& c = GetParam();
  EXPECT_EQ(c.d < 0 ? ExponentForm(c.x, c.w) : FixedForm(c.x, c.w, c.d), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    ExponentForm, FormTest,
    ::testing::Values(
        FormCase{3.5e-10, 17, -1, " 3.5000000000E-10"},
        FormCase{1.0e37, 17, -1, " 1.0000000000E+37"},
        FormCase{-2.5e-7, 17, -1, "-2.5000000000E-07"}, FormCase{0.0, 17, -1, " 0.0000000000E+00"},
        FormCase{-0.0, 17, -1, " 0.0000000000E+00"}, FormCase{0.0, 9, -1, " 0.00E+00"},
        FormCase{1.0e37, 9, -1, " 1.00E+37"}, FormCase{9.996e-6, 9, -1, " 1.00E-05"},
        // n stays between 2 and 11; a wider field pads, a narrower never cuts.
        FormCase{123.456, 4, -1, " 1.2E+02"}, FormCase{123.456, 22, -1, "      1.2345600000E+02"},
        // Three exponent digits are written whole; the third takes the place
        // of a positive value's sign blank.
        FormCase{1.0e118, 9, -1, "1.00E+118"}, FormCase{-2.5e-200, 9, -1, "-2.50E-200"},
        FormCase{5.0e-324, 17, -1, "4.9406564584E-324"}, FormCase{-1.0e118, 12, -1, "-1.00000E+118"},
        FormCase{std::numeric_limits<double>::quiet_NaN(), 17, -1, "              NaN"},
        FormCase{-std::numeric_limits<double>::infinity(), 17, -1, "             -Inf"}));

// Values with a 5 as the 12th significant digit, shown with all 11 digits.
INSTANTIATE_TEST_SUITE_P(ElevenDigits, FormTest,
                         ::testing::Values(
                             // 1.00000000005000000414: the exact value is above the half-way point.
                             FormCase{1.00000000005, 17, -1, " 1.0000000001E+00"},
                             // 0.100004999994999996...: below it.
                             FormCase{0.100004999995, 17, -1, " 1.0000499999E-01"},
                             // Exactly half-way: up, not to the even digit.
                             FormCase{12345678902.5, 17, -1, " 1.2345678903E+10"},
                             FormCase{12345678902.5, 0, 0, "12345678903"},
                             FormCase{-12345678902.5, 0, 1, "-12345678903.0"},
                             // 12345.6789014999994833...: the 12th digit is 4 in the exact value.
                             FormCase{12345.6789015, 0, 11, "12345.67890100000"},
                             FormCase{99999999999.5, 17, -1, " 1.0000000000E+11"}));

INSTANTIATE_TEST_SUITE_P(
    FixedForm, FormTest,
    ::testing::Values(FormCase{9.99996, 0, 4, "10.0000"}, FormCase{0.5, 0, 0, "1"},
                      FormCase{0.49, 0, 0, "0"}, FormCase{0.05, 0, 1, "0.1"},
                      FormCase{0.004, 6, 2, "  0.00"}, FormCase{-0.004, 6, 2, " -0.00"},
                      FormCase{0.0, 5, 0, "    0"}, FormCase{-0.0, 0, 3, "0.000"},
                      FormCase{2.0 / 3.0, 0, 11, "0.66666666667"},
                      // Places past the 11th significant digit are written as 0.
                      FormCase{123.456789012345, 0, 11, "123.45678901000"},
                      FormCase{1.0e15 / 3.0, 0, 0, "333333333330000"},
                      FormCase{1.0793, 3, 4, "1.0793"},
                      FormCase{std::numeric_limits<double>::infinity(), 6, 2, "   Inf"},
                      FormCase{std::numeric_limits<double>::quiet_NaN(), 2, 2, "NaN"}));

// The eleven digits, against a reference that rounds the full decimal
// expansion (printf writes it exactly): doubles next to the half-way points
// of 11-digit decimals, in many decades, and the subnormals.
std::string ReferenceElevenDigits(double x) {
  char text[1024];
  std::snprintf(text, sizeof text, "%.780e", std::fabs(x));
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  int exponent = std::atoi(p + 1);
  std::string kept = digits.substr(0, 11);
  if (digits[11] >= '5') {
    int i = 10;
    for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
      kept[static_cast<std::size_t>(i)] = '0';
    if (i < 0) {
      kept[0] = '1';
      ++exponent;
    } else {
      ++kept[static_cast<std::size_t>(i)];
    }
  }
  char power[16];
  std::snprintf(power, sizeof power, "%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  const char* sign = x < 0 ? "-" : (std::abs(exponent) >= 100 ? "" : " ");
  return std::string(sign) + kept[0] + "." + kept.substr(1) + "E" + power;
}

TEST(ExponentForm, ElevenDigitsAgreeWithTheExactExpansionNearHalfWayPoints) {
  std::mt19937_64 random(20240607);
  std::uniform_int_distribution<long long> mantissa(10000000000LL, 99999999999LL);
  std::uniform_int_distribution<int> decade(-319, 296);
  std::uniform_int_distribution<int> subnormalDecade(-334, -320);
  int checked = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int power = (trial % 4 == 0) ? subnormalDecade(random) : decade(random);
    const std::string tie = std::to_string(mantissa(random)) + "5e" + std::to_string(power);
    const double near = std::strtod(tie.c_str(), nullptr);
    if (near == 0.0 || std::isinf(near)) continue;
    double x = near;
    for (int step = 0; step < 3; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 7; ++step, x = std::nextafter(x, HUGE_VAL)) {
      const double signedX = (trial % 3 == 0) ? x : -x;
      ASSERT_EQ(ExponentForm(signedX, 17), ReferenceElevenDigits(signedX))
          << std::setprecision(17) << signedX << " near " << tie;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
}

// The decades of the report's fields, where the digits come from integer
// arithmetic: doubles next to the half-way points, and doubles that are
// half-way points themselves (odd multiples of 2^-k with a 5 as their 12th
// and last digit).
TEST(ExponentForm, ElevenDigitsAgreeWithTheExactExpansionInTheFieldsDecades) {
  std::mt19937_64 random(20261226);
  std::uniform_int_distribution<long long> mantissa(10000000000LL, 99999999999LL);
  std::uniform_int_distribution<int> decade(-24, 12);
  for (int trial = 0; trial < 4000; ++trial) {
    const std::string tie = std::to_string(mantissa(random)) + "5e" + std::to_string(decade(random));
    double x = std::strtod(tie.c_str(), nullptr);
    for (int step = 0; step < 3; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 7; ++step, x = std::nextafter(x, HUGE_VAL)) {
      ASSERT_EQ(ExponentForm(x, 17), ReferenceElevenDigits(x)) << std::setprecision(17) << x;
    }
  }
  int ties = 0;
  for (int k = 1; k <= 60; ++k) {
    for (long long odd = 1; odd < 4000; odd += 2) {
      const double x = std::ldexp(static_cast<double>(odd), -k);
      ASSERT_EQ(ExponentForm(x, 17), ReferenceElevenDigits(x)) << std::setprecision(17) << x;
      char text[64];
      std::snprintf(text, sizeof text, "%.40e", x);
      const std::string digits = std::string(1, text[0]) + std::string(text + 2, 39);
      if (digits.find_last_not_of('0') == 11 && digits[11] == '5') ++ties;
    }
  }
  EXPECT_GT(ties, 10);  // 2^-16 = 1.52587890625e-05 among them
}

TEST(IntegerForm, PadsOnTheLeftAndNeverCuts) {
  EXPECT_EQ(IntegerForm(7, 3), "  7");
  EXPECT_EQ(IntegerForm(1234, 3), "1234");
  EXPECT_EQ(IntegerForm(-5, 3), " -5");
  EXPECT_EQ(IntegerForm(-500, 3), "-500");
  EXPECT_EQ(IntegerForm(0, 0), "0");
  EXPECT_EQ(IntegerForm(12, 7), "     12");
}

TEST(StringForm, PadsOnTheLeftAndNeverCuts) {
  EXPECT_EQ(StringForm("Bus_4", 10), "     Bus_4");
  EXPECT_EQ(StringForm("A_Twenty_Char_Name__", 10), "A_Twenty_Char_Name__");
  EXPECT_EQ(StringForm("", 3), "   ");
  EXPECT_EQ(StringForm("x", 0), "x");
}

}  // namespace
}  // namespace tevo
