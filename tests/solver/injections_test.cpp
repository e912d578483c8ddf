// Power injections and the tables of angle differences they are built on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "network/angles.h"
#include "solver/case_builder.h"
#include "solver/injections.h"
#include "solver/admittance_pattern.h"
#include "support/bits.h"

namespace tevo {
namespace {

using testing::BuildCase;
using testing::BuildSample;

TEST(Injections, SingleBusInjectsItsOwnShuntOnly) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0.0, 0.0}}, {});
  net.Ybus(1, 1) = Complex{0.3, -0.7};
  net.Vmag[1] = 1.1;
  ComputeInjections(net);
  EXPECT_DOUBLE_EQ(net.Pcalc[1], 1.1 * 1.1 * 0.3);
  EXPECT_DOUBLE_EQ(net.Qcalc[1], 1.1 * 1.1 * 0.7);
}

TEST(Injections, TablesAreByPositionAndMirrored) {
  Network net;
  // Swing bus 3, so position 1 holds bus 3 and position 2 bus 1.
  BuildCase(net, 3, 1.0, {{'L', 0, 0}, {'L', 0, 0}, {'L', 0, 0}},
            {{1, 2, 0.1, 0.2, 0}, {2, 3, 0.1, 0.2, 0}});
  ASSERT_EQ(net.BusOrder[1], 3);
  ASSERT_EQ(net.BusOrder[2], 1);
  net.Vang[3] = 30.0;
  net.Vang[1] = 0.0;
  net.Vang[2] = 0.0;
  BuildTrigTables(net);
  EXPECT_NEAR(net.SinTable(1, 2), 0.5, 1e-15);
  EXPECT_EQ(net.SinTable(2, 1), -net.SinTable(1, 2));
  EXPECT_NEAR(net.CosTable(1, 2), std::sqrt(3.0) / 2.0, 1e-15);
  EXPECT_EQ(net.CosTable(2, 1), net.CosTable(1, 2));
  // Equal angles: a sine of zero mirrors as a plain zero.
  EXPECT_EQ(net.SinTable(2, 3), 0.0);
  EXPECT_FALSE(std::signbit(net.SinTable(3, 2)));
  EXPECT_EQ(net.CosTable(3, 2), 1.0);
}

TEST(Injections, ThePolarSumsAgreeWithTheComplexPowerOfEveryBus) {
  Network net;
  BuildSample(net);
  // Reorder the positions so that tables by position and by bus differ.
  net.BusOrder[2] = 3;
  net.BusOrder[3] = 2;
  net.BusOrder[4] = 6;
  net.BusOrder[6] = 4;
  const double mags[] = {0, 1.05, 1.02, 0.97, 1.01, 0.95, 1.08};
  const double angs[] = {0, 0.0, -4.5, 7.25, -12.0, 3.5, -20.0};
  for (int k = 1; k <= net.NBus; ++k) {
    net.Vmag[k] = mags[k];
    net.Vang[k] = angs[k];
  }
  ComputeInjections(net);
  // S_k = V_k conj(sum over m of Y_km V_m), in bus numbers.
  for (int k = 1; k <= net.NBus; ++k) {
    double re = 0.0;
    double im = 0.0;
    for (int m = 1; m <= net.NBus; ++m) {
      const double am = DegreesToRadians(angs[m]);
      const double vr = mags[m] * std::cos(am);
      const double vi = mags[m] * std::sin(am);
      re += net.Ybus(k, m).re * vr - net.Ybus(k, m).im * vi;
      im += net.Ybus(k, m).re * vi + net.Ybus(k, m).im * vr;
    }
    const double ak = DegreesToRadians(angs[k]);
    const double vr = mags[k] * std::cos(ak);
    const double vi = mags[k] * std::sin(ak);
    EXPECT_NEAR(net.Pcalc[k], vr * re + vi * im, 1e-12) << "bus " << k;
    EXPECT_NEAR(net.Qcalc[k], vi * re - vr * im, 1e-12) << "bus " << k;
  }
}

TEST(Injections, ABusWithoutLinksInjectsNothing) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', 0, 0}, {'L', 0, 0}}, {{1, 2, 0.1, 0.2, 0.01}});
  net.Vang[2] = -5.0;
  ComputeInjections(net);
  EXPECT_EQ(net.Pcalc[3], 0.0);
  EXPECT_EQ(net.Qcalc[3], 0.0);
}

// Pcalc and Qcalc summed term by term over full rows, through the full
// tables.
void ReferenceInjections(Network& net, BusTable<double>& P, BusTable<double>& Q) {
  BuildTrigTables(net);
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    P[k] = 0.0;
    Q[k] = 0.0;
    for (int q = 1; q <= net.NBus; ++q) {
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      const double magnitudes = net.Vmag[k] * net.Vmag[m];
      P[k] = P[k] + magnitudes * (G * C + B * S);
      Q[k] = Q[k] + magnitudes * (G * S - B * C);
    }
  }
}

// The same bits, or both NaN: which NaN a sum passes on depends on the order
// of the operands the compiler chose.
bool SameValueBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || testing::SameBits(a, b);
}

// Summed over the pattern, every bit of Pcalc and Qcalc is that of the full
// rows, the signs of zeros included. Equal angles, wide angle differences,
// lossless links, zero and negative magnitudes are mixed in; an infinite
// magnitude or an angle whose difference overflows takes the full rows, where
// the terms of unlinked pairs are NaN.
TEST(Injections, OverThePatternEveryBitIsThatOfTheFullRows) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    Network net;
    if (seed % 2 == 0) {
      BuildSample(net);
    } else {
      // Swing bus 3 and a generator: positions differ from bus numbers.
      BuildCase(net, 3, 1.02,
                {{'L', -0.5, -0.2}, {'G', 0.3, 1.01}, {'L', 0, 0}, {'L', -0.4, 0.1},
                 {'L', -0.1, 0}},
                {{1, 2, 0.0, 0.2, 0.0}, {2, 3, 0.05, 0.3, 0.02}, {3, 4, 0.02, 0.1, 0.03},
                 {4, 5, 0.0, 0.25, 0.0}, {5, 1, 0.03, 0.15, 0.02}, {2, 3, 0.1, 0.4, 0.0}});
    }
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> ang(-400.0, 400.0);
    std::uniform_real_distribution<double> mag(-0.5, 1.5);
    for (int k = 1; k <= net.NBus; ++k) {
      net.Vang[k] = (gen() % 3 == 0) ? 0.0 : ang(gen);
      net.Vmag[k] = (gen() % 5 == 0) ? 0.0 : mag(gen);
    }
    // In the five-bus network bus 2 shares no link with buses 4 and 5.
    if (seed % 10 == 5) net.Vmag[2] = std::numeric_limits<double>::infinity();
    if (seed % 10 == 7) net.Vang[2] = 1e308;
    BusTable<double> P{};
    BusTable<double> Q{};
    ReferenceInjections(net, P, Q);
    ComputeInjections(net, FindAdmittancePattern(net));
    for (int k = 1; k <= net.NBus; ++k) {
      EXPECT_TRUE(SameValueBits(net.Pcalc[k], P[k]))
          << "seed " << seed << " bus " << k << ": " << testing::BitText(net.Pcalc[k])
          << " against " << testing::BitText(P[k]);
      EXPECT_TRUE(SameValueBits(net.Qcalc[k], Q[k]))
          << "seed " << seed << " bus " << k << ": " << testing::BitText(net.Qcalc[k])
          << " against " << testing::BitText(Q[k]);
    }
  }
}

}  // namespace
}  // namespace tevo
