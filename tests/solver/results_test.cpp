// Derived results: polar voltages, the swing injection, the losses, the link
// flows at both ends and the bus currents.
#include <gtest/gtest.h>

#include <cmath>

#include "console/run_stop.h"
#include "network/angles.h"
#include "solver/case_builder.h"
#include "solver/results.h"

namespace tevo {
namespace {

using testing::BuildCase;
using testing::BuildSample;

// The two parts are checked separately, so tol bounds the error of each part, not the length of
// the difference.
void ExpectComplexNear(Complex actual, Complex expected, double tol) {
  EXPECT_NEAR(actual.re, expected.re, tol);
  EXPECT_NEAR(actual.im, expected.im, tol);
}

// Sij and Sji both point from their bus into the link, so their sum is what the link itself takes.
// Over all links that gives a value for the losses that does not come from net.Losses.
Complex SumOfLinkFlows(const Network& net) {
  Complex sum;
  for (int l = 1; l <= net.NLink; ++l) {
    sum = ComplexAdd(sum, ComplexAdd(net.LinkFlow[l].Sij, net.LinkFlow[l].Sji));
  }
  return sum;
}

Complex Polar(double mag, double degrees) {
  const double a = DegreesToRadians(degrees);
  return Complex{mag * std::cos(a), mag * std::sin(a)};
}

TEST(Results, SingleLinkFlowsAtBothEnds) {
  Network net;
  BuildCase(net, 1, 1.05, {{'L', 0, 0}, {'L', 0, 0}}, {{1, 2, 0.1, 0.2, 0.02}});
  ComputeResults(net);
  ExpectComplexNear(net.LinkFlow[1].Sij, Complex{0.105, 0.18795}, 1e-14);
  ExpectComplexNear(net.LinkFlow[1].Sji, Complex{-0.1, -0.22}, 1e-14);
  // Q is negative because charging gives 0.02 (1.05² + 1²) = 0.04205 while the series reactance
  // takes only 0.05 * 0.2 = 0.01.
  ExpectComplexNear(net.Losses, Complex{0.005, -0.03205}, 1e-14);
  // The swing injection is the flow into its one link; the currents are conj(S / V).
  ExpectComplexNear(net.Sspec[1], net.LinkFlow[1].Sij, 1e-14);
  ExpectComplexNear(net.Ibus[1], Complex{0.105 / 1.05, -0.18795 / 1.05}, 1e-14);
  ExpectComplexNear(net.Ibus[2], Complex{-0.1, 0.22}, 1e-14);
}

TEST(Results, PolarVoltagesSwingInjectionAndLossesAtAnyVoltages) {
  Network net;
  BuildSample(net);
  // Copied before ComputeResults, to show that it replaces the specified injection of the swing
  // bus alone and leaves these two as given.
  const Complex specified4 = net.Sspec[4];
  const Complex specified2 = net.Sspec[2];
  // Entry 0 is a filler, since buses count from 1. The voltages need not solve the case: the
  // results must follow from whatever V holds.
  const double mags[] = {0, 1.05, 1.0528, 1.0733, 0.96, 0.99, 1.01};
  const double angs[] = {0, 0, -3.0, -4.5, -170.0, 12.0, 179.0};
  for (int k = 1; k <= net.NBus; ++k) net.V[k] = Polar(mags[k], angs[k]);
  ComputeResults(net);
  for (int k = 1; k <= net.NBus; ++k) {
    EXPECT_NEAR(net.Vmag[k], mags[k], 1e-14) << "bus " << k;
    // The angles -170 and 179 lie left of the imaginary axis, where a plain arctangent of im / re
    // would give 10 and -1, so this also checks the quadrant.
    EXPECT_NEAR(net.Vang[k], angs[k], 1e-12) << "bus " << k;
  }
  ExpectComplexNear(net.Sspec[1], Complex{net.Pcalc[1], net.Qcalc[1]}, 1e-13);
  EXPECT_EQ(net.Sspec[4].re, specified4.re);
  EXPECT_EQ(net.Sspec[4].im, specified4.im);
  EXPECT_EQ(net.Sspec[2].re, specified2.re);
  ExpectComplexNear(net.Losses, SumOfLinkFlows(net), 1e-13);
  // V conj(I) must give back the injection at every bus, which ties Ibus to Pcalc and Qcalc.
  for (int k = 1; k <= net.NBus; ++k) {
    const Complex s = ComplexMul(net.V[k], ComplexConj(net.Ibus[k]));
    ExpectComplexNear(s, Complex{net.Pcalc[k], net.Qcalc[k]}, 1e-13);
  }
}

TEST(Results, ParallelLinksEachCarryTheirOwnFlow) {
  Network net;
  // Buses 2 and 3 are joined three times, once written 3-2.
  BuildCase(net, 1, 1.02, {{'L', 0, 0}, {'L', 0, 0}, {'L', 0, 0}},
            {{1, 2, 0.02, 0.1, 0.01},
             {2, 3, 0.05, 0.2, 0.02},
             {3, 2, 0.1, 0.3, 0.0},
             {2, 3, 0.04, 0.25, 0.015},
             {1, 3, 0.03, 0.12, 0.01}});
  net.V[2] = Polar(0.98, -3.0);
  net.V[3] = Polar(0.95, -6.5);
  ComputeResults(net);
  // Ybus merges parallel links into one entry, so each flow has to come from the link's own R, X
  // and B. For the link written 3-2, Sij is the flow at bus 3.
  for (int l = 1; l <= net.NLink; ++l) {
    // The flow of the link on its own: Vi conj((Vi - Vj) / (R + jX) + Vi jB).
    const Complex vi = net.V[net.LinkFrom[l]];
    const Complex vj = net.V[net.LinkTo[l]];
    const Complex z{net.LinkR[l], net.LinkX[l]};
    const Complex yc{0.0, net.LinkB[l]};
    const Complex iij = ComplexAdd(ComplexDiv(ComplexSub(vi, vj), z), ComplexMul(vi, yc));
    const Complex iji = ComplexAdd(ComplexDiv(ComplexSub(vj, vi), z), ComplexMul(vj, yc));
    ExpectComplexNear(net.LinkFlow[l].Sij, ComplexMul(vi, ComplexConj(iij)), 1e-13);
    ExpectComplexNear(net.LinkFlow[l].Sji, ComplexMul(vj, ComplexConj(iji)), 1e-13);
  }
  ExpectComplexNear(net.Losses, SumOfLinkFlows(net), 1e-13);
}

TEST(Results, EqualVoltagesWithoutChargingCarryNothing) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', 0, 0}, {'L', 0, 0}},
            {{1, 2, 0.1, 0.2, 0.0}, {2, 3, 0.1, 0.3, 0.0}});
  ComputeResults(net);
  for (int l = 1; l <= net.NLink; ++l) {
    // A tolerance of 0 demands exact zeros: equal voltages subtract to exactly 0, and B is 0.
    ExpectComplexNear(net.LinkFlow[l].Sij, Complex{}, 0.0);
    ExpectComplexNear(net.LinkFlow[l].Sji, Complex{}, 0.0);
  }
  // The injections sum the row of Ybus, which cancels only up to rounding.
  ExpectComplexNear(net.Losses, Complex{}, 1e-15);
  // At bus 2 the diagonal is (2 - j4) + (1 - j3) = 3 - j7, and the two off-diagonal entries take
  // it back to zero only within rounding.
  for (int k = 1; k <= 3; ++k) ExpectComplexNear(net.Ibus[k], Complex{}, 1e-15);
}

TEST(Results, AZeroBusVoltageStops) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', 0, 0}}, {{1, 2, 0.1, 0.2, 0.0}});
  // Set after BuildCase, so the zero reaches ComputeResults directly; the current conj(S / V) has
  // no value there.
  net.V[2] = Complex{0.0, 0.0};
  EXPECT_THROW(ComputeResults(net), RunStop);
}

}  // namespace
}  // namespace tevo
