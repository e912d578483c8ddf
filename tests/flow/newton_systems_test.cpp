// The Newton systems a caller keeps across solves: a solve on a kept system
// gives the bits of a solve without one, each set of bus kinds on one
// admittance pattern is analysed once, a new pattern drops what was kept,
// and threads may share one store.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "flow/grid_solution.h"
#include "grid/build_grid.h"
#include "support/shared_grid.h"

namespace tevo::testing {
namespace {

flow::GridSolution Solve(const grid::Grid& grid, const grid::AdmittanceMatrix& ybus, bool qLimits,
                         flow::NewtonSystems* systems) {
  flow::GridFlowOptions options;
  options.qLimits = qLimits;
  options.systems = systems;
  return flow::SolveFlow(grid, ybus, flow::StartVoltages(grid, false), options);
}

void ExpectSameBits(const flow::GridSolution& a, const flow::GridSolution& b) {
  ASSERT_EQ(a.v.size(), b.v.size());
  EXPECT_EQ(a.history, b.history);
  EXPECT_EQ(a.factorisations, b.factorisations);
  for (std::size_t k = 0; k < a.v.size(); ++k) {
    EXPECT_EQ(a.v[k].real(), b.v[k].real()) << k;
    EXPECT_EQ(a.v[k].imag(), b.v[k].imag()) << k;
  }
}

TEST(NewtonSystems, KeptSystemsGiveTheBitsOfFreshOnes) {
  grid::Grid grid = SharedGrid("case118");
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  flow::NewtonSystems systems;
  for (const double factor : {1.0, 1.1, 0.9, 1.2}) {
    for (grid::GridBus& bus : grid.buses) bus.pd *= factor;
    // With reactive limits the bus kinds change between the rounds.
    ExpectSameBits(Solve(grid, ybus, true, &systems), Solve(grid, ybus, true, nullptr));
  }
  const int made = systems.Made();
  EXPECT_GE(made, 2);  // the plain kinds and those of at least one round
  EXPECT_LE(made, 8);
  Solve(grid, ybus, true, &systems);
  EXPECT_EQ(systems.Made(), made);
}

TEST(NewtonSystems, AnotherPatternIsAnalysedAnew) {
  grid::Grid grid = SharedGrid("case30");
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  flow::NewtonSystems systems;
  Solve(grid, ybus, false, &systems);
  grid.branches[0].inService = false;
  const grid::AdmittanceMatrix outage = grid::BuildAdmittance(grid);
  ExpectSameBits(Solve(grid, outage, false, &systems), Solve(grid, outage, false, nullptr));
  EXPECT_EQ(systems.Made(), 2);
  grid.branches[0].inService = true;
  Solve(grid, ybus, false, &systems);
  EXPECT_EQ(systems.Made(), 3);
}

TEST(NewtonSystems, ThreadsShareOneStore) {
  const grid::Grid grid = SharedGrid("case300");
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  const flow::GridSolution alone = Solve(grid, ybus, true, nullptr);
  flow::NewtonSystems systems;
  std::vector<flow::GridSolution> solutions(4 * 5);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < 5; ++i) solutions[t * 5 + i] = Solve(grid, ybus, true, &systems);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const flow::GridSolution& solution : solutions) ExpectSameBits(solution, alone);
}

}  // namespace
}  // namespace tevo::testing
