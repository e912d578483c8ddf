// The texts of the result files: names as UTF-8 and reals as the shortest
// text that reads back to the same double.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "report/shortest_number.h"
#include "report/utf8_text.h"

namespace tevo {
namespace {

TEST(Utf8Text, KeepsUtf8AndReadsAnythingElseAsCodePage437) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"Bus_1", "Bus_1"},
      {"", ""},
      {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},                    // valid UTF-8 stays
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                      // the euro sign
      {"Caf\x82", "Caf\xC3\xA9"},                            // 0x82: e acute
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // a frame's top
      {"\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},                  // an overlong '/'
      {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},          // a surrogate
      {"\xFF", "\xC2\xA0"},                                  // the last byte
      {"a\xC3", "a\xE2\x94\x9C"},                            // a cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.bytes), c.text) << c.bytes;
}

TEST(ShortestNumber, IsTheShortestTextOfTheSameDouble) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},           {1.05, "1.05"},         {-0.7, "-0.7"},
      {100.0, "100"},         {1e37, "1e+37"},        {1e-7, "1e-07"},
      {0.0, "0"},             {-0.0, "-0"},           {5e-324, "5e-324"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestNumber(c.x), c.text);
}

// The text is the plain form of std::to_chars, whose digits and layout the
// writer reproduces by other means: checked over every kind of double the
// layout treats apart (fixed with a point, below one, whole with zeros,
// exponent form of two and three digits, the ties between the forms) and
// over random bits and random short decimals.
TEST(ShortestNumber, IsTheTextOfToCharsForEveryKindOfDouble) {
  std::vector<double> values;
  for (int p = -325; p <= 309; ++p) {
    const double power = std::pow(10.0, p);
    for (const double x : {power, std::nextafter(power, 0.0), std::nextafter(power, HUGE_VAL),
                           1.5 * power, 1.25 * power, 9.999 * power}) {
      values.push_back(x);
    }
  }
  for (int p = -1074; p <= 1023; ++p) values.push_back(std::ldexp(1.0, p));
  for (std::uint64_t whole = 1; whole < 100000000000000000; whole *= 10) {
    for (std::uint64_t lead = 1; lead <= 99; ++lead) values.push_back(double(lead * whole));
  }
  std::mt19937_64 random(20261226);
  for (int i = 0; i < 1000000; ++i) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) values.push_back(x);
  }
  std::uniform_int_distribution<std::int64_t> mantissa(-99999999, 99999999);
  std::uniform_int_distribution<int> places(0, 12);
  for (int i = 0; i < 1000000; ++i) {
    values.push_back(double(mantissa(random)) / std::pow(10.0, places(random)));
  }
  values.push_back(9007199254740991.0);
  values.push_back(9007199254740992.0);
  values.push_back(-9007199254740993.0);
  std::size_t differences = 0;
  for (const double x : values) {
    for (const double signed_x : {x, -x}) {
      char text[32];
      const auto result = std::to_chars(text, text + sizeof text, signed_x);
      const std::string expected(text, result.ptr);
      const std::string got = ShortestNumber(signed_x);
      if (got != expected && ++differences <= 10) {
        ADD_FAILURE() << expected << " written as " << got;
      }
    }
  }
  EXPECT_EQ(differences, 0u);
}

}  // namespace
}  // namespace tevo
