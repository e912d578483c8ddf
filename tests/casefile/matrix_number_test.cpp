// The numbers of a case file's matrices: the forms the format writes, read
// to the nearest double, values beyond the doubles kept as what they round
// to, and words that are not numbers refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "casefile/matpower_lexer.h"

namespace tevo::casefile {
namespace {

struct NumberCase {
  const char* word;
  std::optional<double> value;  // nullopt: not a number
};

TEST(MatrixNumber, ReadsTheFormsOfTheFormatAndRefusesTheRest) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {"5", 5.0},          {"-1.25", -1.25},     {"+.5", 0.5},        {"5.", 5.0},
      {"1e3", 1000.0},     {"1E-3", 0.001},      {"2.5d2", 250.0},    {"-4D-1", -0.4},
      {"0.1", 0.1},        {"1e400", inf},       {"-1e400", -inf},    {"1e-400", 0.0},
      {"4.9e-324", 4.9e-324}, {"Inf", inf},      {"-inf", -inf},      {"1e", std::nullopt},
      {".", std::nullopt}, {"1.2.3", std::nullopt}, {"0x10", std::nullopt}, {"1e+", std::nullopt},
      {"--1", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt}, {"infinity", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<double> read = MatrixNumber(c.word);
    ASSERT_EQ(read.has_value(), c.value.has_value());
    if (read) {
      EXPECT_EQ(*read, *c.value);
    }
  }
  const std::optional<double> nan = MatrixNumber("NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

}  // namespace
}  // namespace tevo::casefile
