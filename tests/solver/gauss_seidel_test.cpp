// The Gauss-Seidel start: single bus updates, the relaxation generator, and
// the three ways the sweeps end (converged, stalled, limit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/run_stop.h"
#include "network/settings.h"
#include "solver/case_builder.h"
#include "solver/gauss_seidel.h"
#include "support/memory_device.h"

namespace tevo {
namespace {

using testing::BuildCase;
using testing::BuildSample;

constexpr const char* LimitMessage = "Fatal Error: Gauss Solution requires too many iterations.";

// Swing 1.0 over a pure reactance of 0.5 to a load of 0.5 + j0.25.
void BuildTwoBus(Network& net) {
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', -0.5, -0.25}}, {{1, 2, 0.0, 0.5, 0.0}});
}

TEST(GaussSeidel, FirstRandomNumbers) {
  Network net;
  EXPECT_EQ(NextRandom(net), std::ldexp(1.0, -32));
  const double expected[] = {0.031379939, 0.861048467, 0.202580965, 0.272921267};
  for (double e : expected) EXPECT_NEAR(NextRandom(net), e, 1e-9);
}

TEST(GaussSeidel, LoadBusUpdateIsRelaxed) {
  // U = ((P - jQ) / conj V - Y21 V1) / Y22 = 0.875 - j0.25 from the flat start.
  const struct {
    double alpha;
    Complex v;
  } cases[] = {{1.0, {0.875, -0.25}}, {0.5, {0.9375, -0.125}}, {0.0, {1.0, 0.0}}};
  for (const auto& c : cases) {
    Network net;
    BuildTwoBus(net);
    UpdateLoadBus(net, 2, c.alpha);
    EXPECT_EQ(net.V[2].re, c.v.re) << "alpha " << c.alpha;
    EXPECT_EQ(net.V[2].im, c.v.im) << "alpha " << c.alpha;
  }
}

TEST(GaussSeidel, GeneratorUpdateKeepsTheMagnitude) {
  for (double alpha : {1.0, 0.3, 0.031379939}) {
    Network net;
    BuildSample(net);
    net.V[3] = Complex{1.05, -0.1};
    const double before = std::hypot(net.V[3].re, net.V[3].im);
    UpdateGenBus(net, 3, alpha);  // position 3 holds bus 3
    EXPECT_NEAR(std::hypot(net.V[3].re, net.V[3].im), before, 1e-15);
    EXPECT_NE(net.V[3].im, -0.1);  // the angle moved
  }
}

TEST(GaussSeidel, AZeroRelaxedGeneratorVoltageStops) {
  Network net;
  // A dead swing bus behind a pure resistance: the new voltage is 0.
  BuildCase(net, 1, 0.0, {{'L', 0, 0}, {'G', 0.0, 1.0}}, {{1, 2, 0.5, 0.0, 0.0}});
  EXPECT_THROW(UpdateGenBus(net, 2, 1.0), RunStop);
}

TEST(GaussSeidel, ABusWithoutLinksStops) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', -0.1, 0}, {'L', -0.1, 0}}, {{1, 2, 0.1, 0.2, 0.0}});
  testing::MemoryDevice device;
  Console console(device);
  EXPECT_THROW(GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter), RunStop);
}

TEST(GaussSeidel, SingleBusEndsAfterOneSweep) {
  Network net;
  BuildCase(net, 1, 1.02, {{'L', 0.3, 0.1}}, {});
  net.Ybus(1, 1) = Complex{0.5, -1.0};
  testing::MemoryDevice device;
  Console console(device);
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  EXPECT_EQ(device.out, ".\n");
  EXPECT_EQ(net.NewtonIter, 1);
  EXPECT_EQ(net.ConvergeNorm, 0.0);
  // The results were derived: the swing injection of its own shunt.
  EXPECT_NEAR(net.Sspec[1].re, 1.02 * 1.02 * 0.5, 1e-15);
  EXPECT_NEAR(net.Sspec[1].im, 1.02 * 1.02 * 1.0, 1e-15);
}

TEST(GaussSeidel, SampleConvergesWithOneDotPerSweep) {
  Network net;
  BuildSample(net);
  testing::MemoryDevice device;
  Console console(device);
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  const int sweeps = net.NewtonIter;
  EXPECT_GT(sweeps, 1);
  EXPECT_EQ(device.out, std::string(static_cast<std::size_t>(sweeps), '.') + "\n");
  EXPECT_GT(net.ConvergeNorm, 0.0);
  EXPECT_LE(net.ConvergeNorm, GaussSeidelTol);
  EXPECT_EQ(net.V[1].re, 1.05);
  EXPECT_EQ(net.V[1].im, 0.0);
  EXPECT_NEAR(net.Vmag[2], 1.0528, 1e-14);
  EXPECT_NEAR(net.Vmag[3], 1.0733, 1e-14);
  // Close to the solution: the load bus mismatches are small.
  for (int k = 4; k <= 6; ++k) {
    EXPECT_NEAR(net.Pcalc[k], -0.7, 1e-4);
    EXPECT_NEAR(net.Qcalc[k], -0.7, 1e-4);
  }
}

// Runs the sample with the given tolerance and limit; returns the stop's
// message, or "" when the sweeps ended normally.
std::string RunSample(Network& net, testing::MemoryDevice& device, double tol, int maxIter) {
  BuildSample(net);
  Console console(device);
  try {
    GaussSeidelStart(net, console, tol, maxIter);
  } catch (const RunStop& stop) {
    return stop.Message();
  }
  return "";
}

TEST(GaussSeidel, MoreSweepsThanTheLimitStop) {
  Network net;
  testing::MemoryDevice device;
  EXPECT_EQ(RunSample(net, device, GaussSeidelTol, 3), LimitMessage);
  EXPECT_EQ(device.out, "....");  // the dot of the sweep not done, no line end
}

TEST(GaussSeidel, AStallRestoresTheBestSweep) {
  // With a zero tolerance the sweeps go on until rounding stops the norm
  // from shrinking; the last sweep is undone.
  Network stalled;
  testing::MemoryDevice device;
  ASSERT_EQ(RunSample(stalled, device, 0.0, GaussSeidelMaxIter), "");
  const int sweeps = stalled.NewtonIter;
  EXPECT_EQ(stalled.ConvergeNorm, 0.0);
  EXPECT_EQ(device.out, std::string(static_cast<std::size_t>(sweeps), '.') + "\n");

  // The same sweeps with one fewer allowed leave the best sweep's voltages.
  Network best;
  testing::MemoryDevice bestDevice;
  ASSERT_EQ(RunSample(best, bestDevice, 0.0, sweeps - 1), LimitMessage);
  for (int k = 1; k <= stalled.NBus; ++k) {
    EXPECT_EQ(stalled.V[k].re, best.V[k].re) << "bus " << k;
    EXPECT_EQ(stalled.V[k].im, best.V[k].im) << "bus " << k;
  }
}

}  // namespace
}  // namespace tevo
