// The number texts of a written table: the shortest digits, in a form the
// program's own number reader takes back to the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "importer/prn_number.h"
#include "network/reader.h"
#include "support/bits.h"

namespace tevo::import {
namespace {

TEST(PrnNumber, ShortestTextsInTheTableForm) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{0.0, "0"}, Case{-0.0, "-0"}, Case{1.06, "1.06"}, Case{-0.7, "-0.7"},
                        Case{100, "100"}, Case{0.001, "0.001"}, Case{0.0001, "1E-4"},
                        Case{-0.0002, "-2E-4"}, Case{1.5e22, "1.5E22"}, Case{123456789, "123456789"},
                        Case{0.1 + 0.2, "0.30000000000000004"}, Case{(21.7 - 40) / 100 * 3, "-0.5489999999999999"},
                        Case{1e63, "1E63"}, Case{1e-63, "1E-63"},
                        // Beyond the exponent's range the point moves.
                        Case{1e70, "10000000E63"}, Case{-2.5e-70, "-0.00000025E-63"}}) {
    const std::optional<std::string> text = PrnNumberText(c.value);
    ASSERT_TRUE(text) << c.text;
    EXPECT_EQ(*text, c.text);
  }
}

// Not finite, or more digits than the reader converts (64 characters) once
// the exponent is held within 63.
TEST(PrnNumber, ValuesWithoutATextHaveNone) {
  for (const double value : {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 1.7976931348623157e308,
                             4.9e-324, 1e200}) {
    EXPECT_FALSE(PrnNumberText(value)) << value;
  }
}

TEST(PrnNumber, EveryTextReadsBackToTheSameBits) {
  std::mt19937_64 random(20261222);
  int written = 0;
  for (int i = 0; i < 200000; ++i) {
    // Random bit patterns cover every exponent; a third are scaled into the
    // range of per-unit values.
    double value = std::bit_cast<double>(random());
    if (i % 3 == 0) value = std::ldexp(std::fmod(value, 1.0), static_cast<int>(random() % 40) - 20);
    if (!std::isfinite(value)) continue;
    const std::optional<std::string> text = PrnNumberText(value);
    const double magnitude = std::abs(value);
    if (magnitude != 0 && (magnitude < 1e-100 || magnitude >= 1e80)) continue;
    ASSERT_TRUE(text) << value;
    ASSERT_LE(text->size(), MaxNumberText);
    const std::optional<double> read = NumberValue(*text);
    ASSERT_TRUE(read) << *text;
    ASSERT_TRUE(testing::SameBits(*read, value)) << *text;
    ++written;
  }
  EXPECT_GT(written, 60000);
}

}  // namespace
}  // namespace tevo::import
