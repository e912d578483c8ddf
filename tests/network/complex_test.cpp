/*
 * Pins complex arithmetic to values worked by hand or rebuilt from the same floating-point
 * expressions. Comparisons are exact wherever the order of operations or the sign of a zero
 * matters, so a mathematically equal rewrite of the arithmetic can still fail here. Each test
 * makes its own operands, and they can run in any order.
 */
#include "network/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/run_stop.h"

namespace tevo {
namespace {

TEST(ComplexAngle, QuadrantsAndAxes) {
  struct Case {
    Complex a;
    double degrees;
  };
  // The last entry separates this angle from atan2, which gives -180 degrees for two negative
  // zeros; here the origin is 0 whatever the signs.
  const Case cases[] = {
      {{1.0, 1.0}, 45.0},     {{-1.0, 1.0}, 135.0}, {{-1.0, -1.0}, -135.0},
      {{0.0, -2.0}, -90.0},   {{0.0, 3.0}, 90.0},   {{0.0, 0.0}, 0.0},
      {{2.0, 0.0}, 0.0},      {{1.0, -1.0}, -45.0}, {{-0.0, 5.0}, 90.0},
      {{-0.0, -0.0}, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ComplexAngle(c.a), c.degrees) << c.a.re << " " << c.a.im;
  }
}

TEST(ComplexAngle, NegativeRealAxisIsPlus180) {
  EXPECT_EQ(ComplexAngle({-1.0, 0.0}), 180.0);
  // atan2 would return -180 for a negative zero imaginary part; the result must not depend on that
  // sign.
  EXPECT_EQ(ComplexAngle({-1.0, -0.0}), 180.0);
  EXPECT_EQ(ComplexAngle({-7.5, 0.0}), 180.0);
}

TEST(ComplexAngle, ProductWithFactorThenOffset) {
  // arctan(im / re) in radians, times 180/pi, then the 180 added.
  const double factor = 180.0 / 3.141592653589793;
  const Complex a{-3.0, 2.0};
  // The arctangent alone gives about -33.69 degrees, and the offset moves it to the second
  // quadrant, about 146.31.
  EXPECT_EQ(ComplexAngle(a), std::atan(2.0 / -3.0) * factor + 180.0);
  const Complex b{0.3, -0.7};
  EXPECT_EQ(ComplexAngle(b), std::atan(-0.7 / 0.3) * factor);
}

TEST(ComplexConj, NeverGivesNegativeZero) {
  const Complex c = ComplexConj({3.0, 0.0});
  EXPECT_EQ(c.re, 3.0);
  EXPECT_EQ(c.im, 0.0);
  // EXPECT_EQ takes 0.0 and -0.0 as equal, so the sign bit needs its own check.
  EXPECT_FALSE(std::signbit(c.im));
  EXPECT_FALSE(std::signbit(ComplexConj({3.0, -0.0}).im));
  const Complex d = ComplexConj({1.5, -2.5});
  EXPECT_EQ(d.re, 1.5);
  EXPECT_EQ(d.im, 2.5);
}

TEST(ComplexArithmetic, ProductSumDifference) {
  const Complex p = ComplexMul({1.0, 2.0}, {3.0, 4.0});
  EXPECT_EQ(p.re, -5.0);
  EXPECT_EQ(p.im, 10.0);
  const Complex s = ComplexAdd({1.0, 2.0}, {3.0, -4.0});
  EXPECT_EQ(s.re, 4.0);
  EXPECT_EQ(s.im, -2.0);
  const Complex d = ComplexSub({1.0, 2.0}, {3.0, -4.0});
  EXPECT_EQ(d.re, -2.0);
  EXPECT_EQ(d.im, 6.0);
}

TEST(ComplexArithmetic, ResultOverAnOperand) {
  Complex a{1.25, -0.5};
  const Complex b{0.75, 2.0};
  const Complex product = ComplexMul(a, b);
  const Complex quotient = ComplexDiv(a, b);
  Complex m = a;
  m = ComplexMul(m, b);
  EXPECT_EQ(m.re, product.re);
  EXPECT_EQ(m.im, product.im);
  a = ComplexDiv(a, b);
  EXPECT_EQ(a.re, quotient.re);
  EXPECT_EQ(a.im, quotient.im);
  Complex sq{2.0, 3.0};
  // Both operands are also the target: were re stored before im is computed, im would come out as
  // -30 instead of 12.
  sq = ComplexMul(sq, sq);
  EXPECT_EQ(sq.re, -5.0);
  EXPECT_EQ(sq.im, 12.0);
}

TEST(ComplexAbs, MagnitudeWithoutScaling) {
  EXPECT_EQ(ComplexAbs({3.0, 4.0}), 5.0);
  EXPECT_EQ(ComplexAbs({0.0, 0.0}), 0.0);
  EXPECT_EQ(ComplexAbs({-3.0, -4.0}), 5.0);
  // The squares overflow: no hypot-like scaling.
  EXPECT_EQ(ComplexAbs({1e200, 1e200}), std::numeric_limits<double>::infinity());
}

TEST(ComplexDiv, MinusOneOverImpedance) {
  const Complex y = ComplexDiv(ComplexMinusOne, {0.1, 0.2});
  EXPECT_NEAR(y.re, -2.0, 1e-14);
  EXPECT_NEAR(y.im, 4.0, 1e-14);
}

TEST(ComplexDiv, ThroughTheConjugateInThisOrder) {
  // The quotient is a times conj(b), each part divided by b.re^2 + b.im^2;
  // for these operands a scaled (Smith) quotient, a product with the
  // reciprocal and std::complex all differ from it in the last bit.
  const Complex a{1.2, -1.3};
  const Complex b{-0.11, -0.22};
  // Here d is 0.0121 + 0.0484 = 0.0605. The -b.im terms spell out the conjugate; regrouping them
  // could change the last bit.
  const double d = b.re * b.re - b.im * -b.im;
  const double re = (a.re * b.re - a.im * -b.im) / d;
  const double im = (a.re * -b.im + a.im * b.re) / d;
  const Complex c = ComplexDiv(a, b);
  EXPECT_EQ(c.re, re);
  EXPECT_EQ(c.im, im);
}

TEST(ComplexDiv, NoScalingOfLargeDivisors) {
  // b.re^2 overflows to infinity, so the quotient collapses to zero.
  const Complex c = ComplexDiv({1.0, 1.0}, {1e200, 1e200});
  // The numerator is 2e200 and finite, so dividing by infinity gives 0, though the true quotient
  // is 1e-200.
  EXPECT_EQ(c.re, 0.0);
  EXPECT_EQ(c.im, 0.0);
}

TEST(ComplexDiv, ZeroDivisorStopsTheRun) {
  try {
    ComplexDiv({1.0, 0.0}, {0.0, 0.0});
    // Reached only when nothing was thrown; without it a silent return would pass.
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(), "Run-time error: division by zero.");
    EXPECT_EQ(stop.ExitCode(), ExitFailure);
  }
}

}  // namespace
}  // namespace tevo
