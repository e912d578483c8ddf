// Power injections and the tables of angle differences they are built on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "solver/case_builder.h"
#include "solver/injections.h"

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
  EXPECT_EQ(net.CosTable(1, 1), 1.0);
  EXPECT_EQ(net.SinTable(1, 1), 0.0);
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
      const double am = angs[m] * std::numbers::pi / 180.0;
      const double vr = mags[m] * std::cos(am);
      const double vi = mags[m] * std::sin(am);
      re += net.Ybus(k, m).re * vr - net.Ybus(k, m).im * vi;
      im += net.Ybus(k, m).re * vi + net.Ybus(k, m).im * vr;
    }
    const double ak = angs[k] * std::numbers::pi / 180.0;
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

}  // namespace
}  // namespace tevo
