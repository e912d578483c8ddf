// The full model on small networks worked out by hand: the pi model of a
// transformer with a tap and a phase shift, the sharing of a bus's Q among
// its generators and the reactive limits, the choice of the swing bus and
// the islands.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "casefile/case_file_error.h"
#include "casefile/matpower_reader.h"
#include "flow/grid_solution.h"
#include "grid/build_grid.h"

namespace tevo::testing {
namespace {

using grid::BusKind;

grid::Grid GridOf(const std::string& bus, const std::string& gen, const std::string& branch) {
  const std::string text = "function mpc = t\nmpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n" +
                           bus + "];\nmpc.gen = [\n" + gen + "];\nmpc.branch = [\n" + branch + "];\n";
  return grid::BuildGrid(casefile::ReadMatpowerCase(text, "t.m"));
}

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Bus 2 is loaded so that, through a branch of r 0.01, x 0.1, b 0.02 with
// ratio 1.05 and shift 10 degrees at bus 1, its voltage is 0.95 at -15
// degrees: the load and the flows were worked out from the pi model with
// Yff = (y + jb/2)/1.05^2, Yft = -y/(1.05 e^{-j10°}), Ytf = -y/(1.05 e^{j10°}),
// Ytt = y + jb/2.
TEST(FullModel, TransformerWithTapAndShiftGivesTheHandWorkedFlows) {
  const grid::Grid grid = GridOf(
      "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n"
      "2 1 77.957521856662964 -8.0742396264678309 0 0 1 1 0 100 1 1.1 0.9;\n",
      "1 0 0 100 -100 1 100 1 200 0;\n",
      "1 2 0.01 0.1 0.02 0 0 0 1.05 10 1;\n");
  const flow::GridSolution solution = flow::SolveGrid(grid, {});
  ASSERT_TRUE(solution.converged);
  EXPECT_NEAR(std::abs(solution.v[1]), 0.95, 1e-9);
  EXPECT_NEAR(Degrees(std::arg(solution.v[1])), -15.0, 1e-8);
  EXPECT_NEAR(solution.branches[0].from.real(), 0.78639843969499934, 1e-9);
  EXPECT_NEAR(solution.branches[0].from.imag(), -0.030605479765567267, 1e-9);
  EXPECT_NEAR(solution.branches[0].to.real(), -0.7795752185666297, 1e-9);
  EXPECT_NEAR(solution.branches[0].to.imag(), 0.080742396264678301, 1e-9);
  // The swing bus's generator takes the branch's sending end.
  EXPECT_NEAR(solution.generators[0].pg, 0.78639843969499934, 1e-9);
}

// Two generators at bus 2 with ranges of 20 and 60 Mvar share its Q in
// proportion; with tighter limits both end at their maxima and the bus
// becomes a load bus, its |V| below the set point.
TEST(FullModel, GeneratorsAtOneBusShareQAndStopAtTheirLimits) {
  const std::string bus =
      "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n"
      "2 2 50 60 0 0 1 1 0 100 1 1.1 0.9;\n";
  const std::string branch = "1 2 0.01 0.1 0.02 0 0 0 0 0 1;\n";
  const grid::Grid wide = GridOf(bus,
                                 "1 0 0 999 -999 1 100 1 200 0;\n"
                                 "2 20 0 100 -100 1 100 1 200 0;\n"
                                 "2 20 0 300 -300 1 100 1 200 0;\n",
                                 branch);
  const flow::GridSolution shared = flow::SolveGrid(wide, {});
  ASSERT_TRUE(shared.converged);
  const double busQ = shared.injection[1].imag() + 0.6;
  EXPECT_NEAR(shared.generators[1].qg + shared.generators[2].qg, busQ, 1e-12);
  EXPECT_NEAR(shared.generators[2].qg, 3 * shared.generators[1].qg, 1e-9);

  const grid::Grid tight = GridOf(bus,
                                  "1 0 0 999 -999 1 100 1 200 0;\n"
                                  "2 20 0 10 -10 1 100 1 200 0;\n"
                                  "2 20 0 20 -20 1 100 1 200 0;\n",
                                  branch);
  flow::GridFlowOptions options;
  options.qLimits = true;
  const flow::GridSolution limited = flow::SolveGrid(tight, options);
  ASSERT_TRUE(limited.converged);
  EXPECT_EQ(limited.limitRounds, 1);
  EXPECT_EQ(limited.kind[1], BusKind::Load);
  EXPECT_EQ(limited.generators[1].atLimit, flow::LimitSide::Max);
  EXPECT_EQ(limited.generators[2].atLimit, flow::LimitSide::Max);
  EXPECT_DOUBLE_EQ(limited.generators[1].qg, 0.1);
  EXPECT_DOUBLE_EQ(limited.generators[2].qg, 0.2);
  EXPECT_NEAR(limited.injection[1].imag(), 0.3 - 0.6, 1e-8);
  EXPECT_LT(std::abs(limited.v[1]), 1.0);
}

// The only generator passing its limit on one side leaves no generator to
// hold a voltage: the limits cannot be met.
TEST(FullModel, LimitsThatNoGeneratorCanMeetEndUnconverged) {
  const grid::Grid grid = GridOf(
      "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n"
      "2 1 50 60 0 0 1 1 0 100 1 1.1 0.9;\n",
      "1 0 0 10 -10 1 100 1 200 0;\n",
      "1 2 0.01 0.1 0.02 0 0 0 0 0 1;\n");
  flow::GridFlowOptions options;
  options.qLimits = true;
  const flow::GridSolution solution = flow::SolveGrid(grid, options);
  EXPECT_FALSE(solution.converged);
  EXPECT_TRUE(solution.limitsInfeasible);
}

// The swing bus moves to the first other generator bus when its generator
// passes a limit, and the angles turn back so that bus 1 keeps its angle.
TEST(FullModel, ASwingBusAtItsLimitHandsTheSwingOn) {
  const grid::Grid grid = GridOf(
      "1 3 0 0 0 0 1 1 5 100 1 1.1 0.9;\n"
      "2 2 0 0 0 0 1 1 0 100 1 1.1 0.9;\n"
      "3 1 100 80 0 0 1 1 0 100 1 1.1 0.9;\n",
      "1 0 0 5 -5 1 100 1 200 0;\n"
      "2 50 0 500 -500 1 100 1 200 0;\n",
      "1 3 0.01 0.1 0.02 0 0 0 0 0 1;\n"
      "2 3 0.01 0.1 0.02 0 0 0 0 0 1;\n");
  flow::GridFlowOptions options;
  options.qLimits = true;
  const flow::GridSolution solution = flow::SolveGrid(grid, options);
  ASSERT_TRUE(solution.converged);
  EXPECT_EQ(solution.kind[0], BusKind::Load);
  EXPECT_EQ(solution.kind[1], BusKind::Swing);
  EXPECT_NEAR(Degrees(std::arg(solution.v[0])), 5.0, 1e-9);
  EXPECT_DOUBLE_EQ(solution.generators[0].qg, 0.05);
}

struct SwingCase {
  const char* name;
  std::string bus;
  std::string gen;
  std::string branch;
  std::vector<BusKind> kinds;  // as solved; empty where the case is refused
  const char* message;
};

// Which buses are swing buses, and the islands that have none.
TEST(FullModel, SwingBusesAndIslands) {
  const std::string load = " 1 10 5 0 0 1 1 0 100 1 1.1 0.9;\n";
  const std::string line = " 0.01 0.1 0.02 0 0 0 0 0 1;\n";
  const SwingCase cases[] = {
      {"first generator bus when no swing bus", "1 2 0 0 0 0 1 1 0 100 1 1.1 0.9;\n2" + load,
       "1 10 0 99 -99 1 100 1 200 0;\n", "1 2" + line, {BusKind::Swing, BusKind::Load}, ""},
      {"swing bus without generator is a load bus",
       "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n2 2 0 0 0 0 1 1 0 100 1 1.1 0.9;\n",
       "1 10 0 99 -99 1 100 0 200 0;\n2 10 0 99 -99 1 100 1 200 0;\n", "1 2" + line,
       {BusKind::Load, BusKind::Swing}, ""},
      {"two islands, a swing each",
       "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n2" + load + "3 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n4" + load,
       "1 0 0 99 -99 1 100 1 200 0;\n3 0 0 99 -99 1 100 1 200 0;\n", "1 2" + line + "3 4" + line,
       {BusKind::Swing, BusKind::Load, BusKind::Swing, BusKind::Load}, ""},
      {"an island without a swing bus",
       "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n2" + load + "3" + load + "4" + load,
       "1 0 0 99 -99 1 100 1 200 0;\n", "1 2" + line + "3 4" + line, {},
       "t.m:7: bus 3 and 1 other bus form an island without a swing bus (no generator in service "
       "there); the load flow cannot solve it."},
      {"an isolated bus is left out",
       "1 3 0 0 0 0 1 1 0 100 1 1.1 0.9;\n2" + load + "3 4 0 0 0 0 1 1 0 100 1 1.1 0.9;\n",
       "1 0 0 99 -99 1 100 1 200 0;\n", "1 2" + line + "2 3" + line,
       {BusKind::Swing, BusKind::Load}, ""},
  };
  for (const SwingCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kinds.empty()) {
      try {
        GridOf(c.bus, c.gen, c.branch);
        ADD_FAILURE() << "not refused";
      } catch (const casefile::CaseFileError& failure) {
        EXPECT_STREQ(failure.what(), c.message);
      }
      continue;
    }
    const grid::Grid grid = GridOf(c.bus, c.gen, c.branch);
    const flow::GridSolution solution = flow::SolveGrid(grid, {});
    EXPECT_TRUE(solution.converged);
    EXPECT_EQ(solution.kind, c.kinds);
  }
}

}  // namespace
}  // namespace tevo::testing
