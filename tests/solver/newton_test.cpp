// The Newton-Raphson iteration: convergence to a true solution, the step
// display, the single-bus and all-generator networks, and the ends that are
// not a solution (a norm that is not finite, the step limit, a singular
// Jacobian).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/run_stop.h"
#include "network/settings.h"
#include "solver/case_builder.h"
#include "solver/gauss_seidel.h"
#include "solver/newton.h"
#include "support/memory_device.h"

namespace tevo {
namespace {

using testing::BuildCase;
using testing::BuildSample;

// Runs both iterations as the program does, after its "Working..." line.
void Solve(Network& net, Console& console) {
  console.WriteLn();
  console.WriteLn();
  console.Write("Working...");
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
}

void ExpectSolved(const Network& net) {
  EXPECT_LT(net.NewtonIter, NewtonMaxIter);
  EXPECT_LE(net.ConvergeNorm, NewtonTol);
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    EXPECT_LT(std::fabs(net.Sspec[k].re - net.Pcalc[k]), 1e-8) << "bus " << k;
    if (p >= net.NumGen + 2) {
      EXPECT_LT(std::fabs(net.Sspec[k].im - net.Qcalc[k]), 1e-8) << "bus " << k;
    }
  }
  Complex flows;
  for (int l = 1; l <= net.NLink; ++l) {
    flows = ComplexAdd(flows, ComplexAdd(net.LinkFlow[l].Sij, net.LinkFlow[l].Sji));
  }
  EXPECT_NEAR(net.Losses.re, flows.re, 1e-12);
  EXPECT_NEAR(net.Losses.im, flows.im, 1e-12);
}

std::string StepTexts(int steps, const std::string& between) {
  std::string s;
  for (int n = 1; n <= steps; ++n) s += (n > 1 ? between : "") + "Newton Step " + std::to_string(n);
  return s;
}

TEST(Newton, SampleConvergesToASolution) {
  Network net;
  BuildSample(net);
  testing::MemoryDevice device;
  Console console(device);
  Solve(net, console);
  ExpectSolved(net);
  EXPECT_EQ(net.V[1].re, 1.05);
  EXPECT_NEAR(net.Vmag[2], 1.0528, 1e-14);
  EXPECT_NEAR(net.Vmag[3], 1.0733, 1e-14);
}

TEST(Newton, ConsoleShowsDotsThenEachStepAtOnePlace) {
  Network net;
  BuildSample(net);
  testing::MemoryDevice device;
  Console console(device);
  Solve(net, console);
  const std::size_t dots = device.out.find_last_of('.') - device.out.find("Working...") - 9;
  ASSERT_GT(dots, 0u);
  // Plain output: each step returns to the start of its line.
  EXPECT_EQ(device.out, "\n\nWorking..." + std::string(dots, '.') + "\n" +
                            StepTexts(net.NewtonIter, "\r"));
}

TEST(Newton, OnATerminalEachStepMovesTheCursorBack) {
  Network net;
  BuildSample(net);
  testing::MemoryDevice device(true);
  Console console(device);
  console.GotoXY(1, 7);
  console.Write("Working...");
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
  const std::size_t start = device.out.find("\n") + 1;
  EXPECT_EQ(device.out.substr(start), "\x1b[8;1H" + StepTexts(net.NewtonIter, "\x1b[8;1H"));
}

TEST(Newton, SingleBusConvergesInOneStep) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}}, {});
  net.Ybus(1, 1) = Complex{0.2, -0.4};
  testing::MemoryDevice device;
  Console console(device);
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
  EXPECT_EQ(net.NewtonIter, 1);
  EXPECT_EQ(net.ConvergeNorm, 0.0);
  EXPECT_EQ(device.out, "Newton Step 1");
  EXPECT_NEAR(net.Sspec[1].re, 0.2, 1e-15);
}

TEST(Newton, AllGeneratorNetworkMovesOnlyAngles) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'G', 0.2, 1.01}, {'G', -0.3, 0.98}, {'G', 0.1, 1.03}},
            {{1, 2, 0.05, 0.2, 0.01},
             {2, 3, 0.04, 0.3, 0.02},
             {3, 4, 0.06, 0.25, 0.0},
             {4, 1, 0.1, 0.2, 0.03}});
  testing::MemoryDevice device;
  Console console(device);
  Solve(net, console);
  ExpectSolved(net);
  EXPECT_NEAR(net.Vmag[2], 1.01, 1e-14);
  EXPECT_NEAR(net.Vmag[3], 0.98, 1e-14);
  EXPECT_NEAR(net.Vmag[4], 1.03, 1e-14);
}

TEST(Newton, ANormThatIsNotFiniteIsAFailure) {
  // A specified reactive power whose mismatch is not a number or overflows.
  const double reactive[] = {std::numeric_limits<double>::quiet_NaN(), 1.0e200,
                             std::numeric_limits<double>::infinity()};
  for (double q : reactive) {
    Network net;
    BuildSample(net);
    net.Sspec[5].im = q;
    testing::MemoryDevice device;
    Console console(device);
    // The counter is set to the limit; the steps made are returned.
    EXPECT_EQ(NewtonRaphson(net, console, NewtonTol, NewtonMaxIter), 1) << q;
    EXPECT_EQ(net.NewtonIter, NewtonMaxIter) << q;
    EXPECT_FALSE(std::isfinite(net.ConvergeNorm)) << q;
    EXPECT_EQ(device.out, "Newton Step 1") << q;
  }
}

TEST(Newton, VoltagesThatAreNotNumbersAreAFailureNotASingularMatrix) {
  // The rows of such a bus hold only NaN, which must not read as a zero row.
  Network net;
  BuildSample(net);
  net.V[5] = Complex{std::numeric_limits<double>::quiet_NaN(), 0.0};
  testing::MemoryDevice device;
  Console console(device);
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
  EXPECT_EQ(net.NewtonIter, NewtonMaxIter);
  EXPECT_TRUE(std::isnan(net.ConvergeNorm));
  EXPECT_EQ(device.out, "Newton Step 1");
  EXPECT_EQ(device.linesRead, 0);
}

TEST(Newton, TheStepLimitEndsWithTheLastCorrectionsApplied) {
  Network limited;
  BuildSample(limited);
  testing::MemoryDevice device;
  Console console(device);
  EXPECT_EQ(NewtonRaphson(limited, console, NewtonTol, 2), 2);
  EXPECT_EQ(limited.NewtonIter, 2);
  EXPECT_GT(limited.ConvergeNorm, NewtonTol);

  // The third step of a longer run starts from what the two steps left.
  Network longer;
  BuildSample(longer);
  NewtonRaphson(longer, console, NewtonTol, 3);
  Network restarted;
  BuildSample(restarted);
  for (int k = 1; k <= restarted.NBus; ++k) restarted.V[k] = limited.V[k];
  NewtonRaphson(restarted, console, NewtonTol, 1);
  EXPECT_NEAR(restarted.ConvergeNorm, longer.ConvergeNorm, 1e-12);
}

TEST(Newton, ASingularJacobianPausesThenStops) {
  Network net;
  // Bus 3 has no links: its rows of the Jacobian are zero.
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', -0.1, 0}, {'L', 0, 0}}, {{1, 2, 0.1, 0.2, 0.01}});
  testing::MemoryDevice device;
  Console console(device);
  EXPECT_THROW(NewtonRaphson(net, console, NewtonTol, NewtonMaxIter), RunStop);
  // The pause stands on a line of its own below the step text.
  EXPECT_EQ(device.out, "Newton Step 1\npause in LUDCMP - singular matrix\n");
  EXPECT_EQ(device.linesRead, 1);
}

}  // namespace
}  // namespace tevo
