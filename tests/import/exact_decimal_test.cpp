// The exact decimals of the mapping: sums of the source's numbers, shifts by
// powers of ten and halves give the double nearest to the exact decimal
// result, where the same steps in doubles round on the way.
#include <gtest/gtest.h>

#include <cmath>

#include "importer/exact_decimal.h"

namespace tevo::import {
namespace {

double Exact(double value) { return ExactDecimal::Of(value).ToDouble(); }

TEST(ExactDecimal, ShiftsAndHalvesMoveTheDecimalPointOnly) {
  EXPECT_EQ(ExactDecimal::Of(-16.9).Shifted(-2).ToDouble(), -0.169);
  EXPECT_NE(-16.9 / 100, -0.169);  // what the doubles give instead
  EXPECT_EQ(ExactDecimal::Of(0.1).Shifted(-1).ToDouble(), 0.01);
  EXPECT_EQ(ExactDecimal::Of(0.02).Shifted(1).Halved().ToDouble(), 0.1);
  EXPECT_EQ(ExactDecimal::Of(0.0375).Halved().ToDouble(), 0.01875);
  EXPECT_EQ(ExactDecimal::Of(1e-300).Shifted(-8).ToDouble(), 1e-308);
  EXPECT_EQ(Exact(0.0), 0.0);
}

TEST(ExactDecimal, SumsAndDifferencesAreExact) {
  // 232.4 - 21.7 + 0.3 = 211, exactly.
  const ExactDecimal sum = ExactDecimal::Of(232.4) - ExactDecimal::Of(21.7) + ExactDecimal::Of(0.3);
  EXPECT_EQ(sum.ToDouble(), 211.0);
  EXPECT_NE(232.4 - 21.7 + 0.3, 211.0);
  EXPECT_EQ((ExactDecimal::Of(40) - ExactDecimal::Of(21.7)).Shifted(-2).ToDouble(), 0.183);
  EXPECT_EQ((ExactDecimal::Of(1.5) - ExactDecimal::Of(2.75)).ToDouble(), -1.25);
  EXPECT_EQ((ExactDecimal::Of(-1.5) - ExactDecimal::Of(-1.5)).ToDouble(), 0.0);
  EXPECT_FALSE(std::signbit((ExactDecimal::Of(-1.5) + ExactDecimal::Of(1.5)).ToDouble()));
  // Far apart exponents: the small one is kept until the rounding at the end.
  EXPECT_EQ((ExactDecimal::Of(1e20) + ExactDecimal::Of(1e-20)).ToDouble(), 1e20);
  EXPECT_EQ((ExactDecimal::Of(1e20) + ExactDecimal::Of(1e-20) - ExactDecimal::Of(1e20)).ToDouble(),
            1e-20);
}

TEST(ExactDecimal, APowerOfTenIsKnownAsOne) {
  int power = 99;
  EXPECT_TRUE(ExactDecimal::Of(100).IsPowerOfTen(power));
  EXPECT_EQ(power, 2);
  EXPECT_TRUE(ExactDecimal::Of(1000).IsPowerOfTen(power));
  EXPECT_EQ(power, 3);
  EXPECT_TRUE(ExactDecimal::Of(0.1).IsPowerOfTen(power));
  EXPECT_EQ(power, -1);
  EXPECT_TRUE(ExactDecimal::Of(1).IsPowerOfTen(power));
  EXPECT_EQ(power, 0);
  for (const double other : {50.0, 0.0, -100.0, 110.0, 1.5}) {
    EXPECT_FALSE(ExactDecimal::Of(other).IsPowerOfTen(power)) << other;
  }
}

}  // namespace
}  // namespace tevo::import
