// The Newton system factorised by buses without pivoting: it solves the
// Jacobians of real networks (generator and swing buses, several islands,
// transformers and phase shifters) as KLU's pivoting LU does, and refuses a
// matrix whose pivot block is singular, where only pivoting helps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "flow/bus_block_factors.h"
#include "flow/grid_solution.h"
#include "flow/held_factors.h"
#include "flow/klu_factors.h"
#include "flow/newton_flow.h"
#include "grid/build_grid.h"
#include "support/shared_grid.h"

namespace tevo::testing {
namespace {

double Largest(const std::vector<double>& x) {
  double largest = 0;
  for (const double v : x) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

class BusBlocks : public ::testing::TestWithParam<const char*> {};

TEST_P(BusBlocks, SolveTheJacobianAsAPivotingLuDoes) {
  const grid::Grid grid = SharedGrid(GetParam());
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  const std::vector<grid::Complex> sbus(grid.buses.size());  // the Jacobian does not read it
  std::vector<grid::BusKind> kind;
  for (const grid::GridBus& bus : grid.buses) kind.push_back(bus.kind);
  const flow::FlowProblem problem{ybus, sbus, kind};
  const flow::NewtonSystem system(ybus, kind);
  std::vector<double> jacobian = flow::JacobianAt(problem, system, flow::StartVoltages(grid, false));

  flow::BusBlockFactors blocks(system.Blocks());
  ASSERT_TRUE(blocks.Factorise(jacobian));
  flow::KluFactors klu(system.Analysis());
  ASSERT_TRUE(klu.Factorise(jacobian));
  flow::HeldFactors held(system);
  ASSERT_TRUE(held.Factorise(jacobian));
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  const std::size_t size = static_cast<std::size_t>(system.Pattern().size);
  std::vector<double> both(2 * size);  // two right-hand sides for the held factors at once
  for (int trial = 0; trial < 3; ++trial) {
    std::vector<double> b(size);
    for (double& x : b) x = uniform(random);
    std::vector<double> byBlocks = b, byKlu = b;
    blocks.Solve(byBlocks);
    klu.Solve(byKlu);
    std::copy(b.begin(), b.end(), both.begin() + static_cast<std::ptrdiff_t>(size * (trial % 2)));
    if (trial == 1) held.Solve(both.data(), 2);
    const double scale = Largest(byKlu);
    for (std::size_t i = 0; i < size; ++i) {
      EXPECT_NEAR(byBlocks[i], byKlu[i], 1e-10 * scale) << GetParam() << " unknown " << i;
      if (trial == 1) {
        EXPECT_NEAR(both[size + i], byKlu[i], 1e-10 * scale) << GetParam() << " " << i;
      }
    }
  }
}

// case9 and case14 plain; case118 and case300 with transformers, phase
// shifters and a swing bus in the middle of the order; case_RTS_GMLC with
// several generators per bus; case1354pegase and case_ACTIVSg2000 large.
INSTANTIATE_TEST_SUITE_P(SharedCases, BusBlocks,
                         ::testing::Values("case9", "case14", "case118", "case300",
                                           "case_RTS_GMLC", "case1354pegase",
                                           "case_ACTIVSg2000"));

TEST(BusBlocks, ASingularPivotBlockIsRefused) {
  // A regular matrix in the Jacobian's pattern whose pivot block at a load
  // bus L is all ones: every bus decoupled (10 on the diagonal) but L and a
  // load bus N after it in the order, coupled by identity blocks. It is
  // regular (its determinant is 100 det(ones - I/10) = -19), so a pivoting
  // LU solves it, and the factors by buses must say they cannot.
  const grid::Grid grid = SharedGrid("case9");
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  std::vector<grid::BusKind> kind;
  for (const grid::GridBus& bus : grid.buses) kind.push_back(bus.kind);
  const flow::NewtonSystem system(ybus, kind);
  const flow::JacobianPattern& J = system.Pattern();
  const auto load = [&](int bus) { return J.magnitudeIndex[static_cast<std::size_t>(bus)] >= 0; };
  // The entry of Y(i, k), or -1.
  const auto entry = [&](int i, int k) {
    for (int e = ybus.columnStart[static_cast<std::size_t>(k)];
         e < ybus.columnStart[static_cast<std::size_t>(k) + 1]; ++e) {
      if (ybus.row[static_cast<std::size_t>(e)] == i) return e;
    }
    return -1;
  };
  int l = -1, n = -1;
  for (std::size_t a = 0; a < J.busOrder.size() && n < 0; ++a) {
    for (std::size_t b = a + 1; b < J.busOrder.size() && n < 0; ++b) {
      if (load(J.busOrder[a]) && load(J.busOrder[b]) && entry(J.busOrder[a], J.busOrder[b]) >= 0) {
        l = J.busOrder[a];
        n = J.busOrder[b];
      }
    }
  }
  ASSERT_GE(n, 0) << "two joined load buses";
  std::vector<double> values(J.row.size(), 0.0);
  for (std::size_t c = 0; c + 1 < J.columnStart.size(); ++c) {
    for (int e = J.columnStart[c]; e < J.columnStart[c + 1]; ++e) {
      if (J.row[static_cast<std::size_t>(e)] == static_cast<int>(c)) {
        values[static_cast<std::size_t>(e)] = 10.0;
      }
    }
  }
  const auto set = [&](int e, double pAngle, double pMagnitude, double qAngle, double qMagnitude) {
    const std::size_t s = static_cast<std::size_t>(e);
    values[static_cast<std::size_t>(J.pAngle[s])] = pAngle;
    values[static_cast<std::size_t>(J.pMagnitude[s])] = pMagnitude;
    values[static_cast<std::size_t>(J.qAngle[s])] = qAngle;
    values[static_cast<std::size_t>(J.qMagnitude[s])] = qMagnitude;
  };
  set(entry(l, l), 1, 1, 1, 1);
  set(entry(l, n), 1, 0, 0, 1);
  set(entry(n, l), 1, 0, 0, 1);

  flow::BusBlockFactors blocks(system.Blocks());
  EXPECT_FALSE(blocks.Factorise(values));
  flow::KluFactors klu(system.Analysis());
  EXPECT_TRUE(klu.Factorise(values));
  // Factors held for many solves turn to KLU's for it, and solve it.
  flow::HeldFactors held(system);
  ASSERT_TRUE(held.Factorise(values));
  std::vector<double> x(static_cast<std::size_t>(J.size), 1.0), rhs, residual;
  rhs = x;
  held.Solve(x);
  EXPECT_TRUE(flow::SolvesWithin(J, values, x.data(), rhs, residual));
  // The same matrix with L's block regular is taken.
  set(entry(l, l), 10, 1, 1, 10);
  EXPECT_TRUE(blocks.Factorise(values));
}

}  // namespace
}  // namespace tevo::testing
