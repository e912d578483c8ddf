// The report's fixed-decimal texts: the fast whole-number form must print
// what the C library's correctly rounded conversion prints, for any double,
// with no "-" before a value that rounds to zero.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "gridreport/text_table.h"

namespace tevo::testing {
namespace {

std::string LibraryFixed(double x, int decimals) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals);
  std::string s(text, result.ptr);
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

TEST(FixedText, AgreesWithTheLibraryOnATableOfEdges) {
  struct Case {
    double x;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.125, 2, "0.12"},          // an exact tie goes to the library: to even
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {-0.004, 2, "0.00"},         // rounds to zero: no sign
      {-0.005000000000000001, 2, "-0.01"},
      {1.0049999999999999, 2, "1.00"},  // just below a decimal tie
      {353.625, 2, "353.62"},
      {-353.625, 2, "-353.62"},
      {0.999999, 4, "1.0000"},
      {-7.0, 0, "-7"},
      {123456789.123456, 6, "123456789.123456"},
      {1e20, 2, "100000000000000000000.00"},  // beyond the whole-number form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gridreport::Fixed(c.x, c.decimals), c.text) << c.x << " to " << c.decimals;
    EXPECT_EQ(gridreport::Fixed(c.x, c.decimals), LibraryFixed(c.x, c.decimals)) << c.x;
  }
}

TEST(FixedText, AgreesWithTheLibraryOnRandomValues) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-8, 12);
  std::uniform_int_distribution<int> decimals(0, 6);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::ldexp(mantissa(random), exponent(random) * 3);
    const int d = decimals(random);
    ASSERT_EQ(gridreport::Fixed(x, d), LibraryFixed(x, d)) << x << " to " << d;
    // Values on a decimal grid and just beside it, where rounding is closest.
    const double grid = std::round(x * 1000.0) / 1000.0 + 0.0005;
    for (const double y : {grid, std::nextafter(grid, 0.0), std::nextafter(grid, 1e300)}) {
      ASSERT_EQ(gridreport::Fixed(y, 3), LibraryFixed(y, 3)) << y;
    }
  }
}

}  // namespace
}  // namespace tevo::testing
