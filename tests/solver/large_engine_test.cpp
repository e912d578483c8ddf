// The sparse engine of --large against the fixed tables' engine and against
// the load-flow equations themselves: the same admittances and Newton matrix,
// the same solution of every reference case to 1e-9 p.u., and on generated
// networks of 51 to 2,000 buses every bus balanced and the losses equal to
// the sum of the link flows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/run_stop.h"
#include "network/reader.h"
#include "network/settings.h"
#include "solver/gauss_seidel.h"
#include "solver/injections.h"
#include "solver/jacobian.h"
#include "solver/large_gauss_seidel.h"
#include "solver/large_newton.h"
#include "solver/newton.h"
#include "solver/newton_system.h"
#include "solver/sparse_jacobian.h"
#include "solver/sparse_lu.h"
#include "solver/sparse_terms.h"
#include "support/memory_device.h"
#include "support/meshed_network.h"
#include "support/run_tevo.h"
#include "support/fixtures.h"
#include "support/solve_case.h"

namespace tevo {
namespace {

namespace fs = std::filesystem;

constexpr double AgreementTol = 1e-9;  // per unit, between the two engines


template <typename Net>
void Read(Net& net, const std::string& text) {
  testing::MemoryDevice device;
  Console console(device);
  InputText in(text);
  ReadNetwork(net, in, console);
}

std::string CaseText(const testing::ReferenceCase& c) { return testing::ReadFile(c.input); }

class SmallCase : public ::testing::TestWithParam<testing::ReferenceCase> {};

// Every entry, parallel links included, gets the same operations in the same
// order; the entries the sparse matrix leaves out are zero in the full one.
TEST_P(SmallCase, SparseAdmittancesAreTheFullOnesBitForBit) {
  auto dense = std::make_unique<Network>();
  LargeNetwork sparse;
  Read(*dense, CaseText(GetParam()));
  Read(sparse, CaseText(GetParam()));
  int stored = 0;
  for (int k = 1; k <= dense->NBus; ++k) {
    for (int m = 1; m <= dense->NBus; ++m) {
      const Complex full = dense->Ybus(k, m);
      const int e = sparse.Ybus.Entry(k, m);
      const bool inPattern = e < sparse.Ybus.rowStart[k + 1] && sparse.Ybus.column[e] == m;
      if (!inPattern) {
        EXPECT_TRUE(full.re == 0.0 && full.im == 0.0) << k << "," << m;
        continue;
      }
      ++stored;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(full.re), std::bit_cast<std::uint64_t>(sparse.Ybus.value[e].re));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(full.im), std::bit_cast<std::uint64_t>(sparse.Ybus.value[e].im));
    }
  }
  EXPECT_EQ(stored, sparse.Ybus.Entries());
}

// The Newton matrix of the voltages after the start, entry by entry: the
// same derivatives (to a few units of the last place, as the two may group
// the diagonal sums differently); the full matrix is zero outside the sparse
// pattern.
TEST_P(SmallCase, SparseNewtonMatrixIsTheFullOne) {
  auto dense = std::make_unique<Network>();
  LargeNetwork sparse;
  testing::MemoryDevice device;
  Console console(device);
  InputText denseIn(CaseText(GetParam()));
  ReadNetwork(*dense, denseIn, console);
  GaussSeidelStart(*dense, console, GaussSeidelTol, GaussSeidelMaxIter);
  InputText sparseIn(CaseText(GetParam()));
  ReadNetwork(sparse, sparseIn, console);
  GaussSeidelStart(sparse, console, GaussSeidelTol, GaussSeidelMaxIter);
  for (int k = 1; k <= dense->NBus; ++k) {
    ASSERT_EQ(dense->Vmag[k], sparse.Vmag[k]) << "bus " << k;
    ASSERT_EQ(dense->Vang[k], sparse.Vang[k]) << "bus " << k;
  }

  BuildJacobian(*dense);
  const SparseTerms terms = FindSparseTerms(sparse);
  AngleFunctions trig(terms);
  SparseJacobian J = FindJacobianPattern(sparse, terms);
  BuildJacobian(sparse, terms, trig, J);

  const int n = NumEquations(*dense);
  ASSERT_EQ(J.size, n);
  std::vector<std::vector<double>> unpacked(n + 1, std::vector<double>(n + 1, 0.0));
  std::vector<std::vector<bool>> inPattern(n + 1, std::vector<bool>(n + 1, false));
  for (int j = 0; j < n; ++j) {
    const int c = LayoutColumn(J, j);
    for (int e = J.columnStart[j]; e < J.columnStart[j + 1]; ++e) {
      ASSERT_FALSE(inPattern[J.row[e] + 1][c]) << "a duplicate entry";
      inPattern[J.row[e] + 1][c] = true;
      unpacked[J.row[e] + 1][c] = J.value[e];
    }
  }
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      if (inPattern[r][c]) {
        EXPECT_DOUBLE_EQ(dense->Jacobian(r, c), unpacked[r][c]) << "entry " << r << "," << c;
      } else {
        EXPECT_EQ(dense->Jacobian(r, c), 0.0) << "entry " << r << "," << c << " outside the pattern";
      }
    }
  }
}

// Both engines solve every case the fixed tables hold to the same voltages,
// injections and flows within 1e-9 p.u. The factors differ in their last
// bits, so the line search may choose differently near the end and the step
// counts may differ by one. Where the default engine's norm stops it with an
// equation still more than 1e-8 off (CASE30: 1.2e-8), the large one goes on
// below that, and the two agree within a few times that mismatch, the
// default solution's own error.
TEST_P(SmallCase, BothEnginesAgree) {
  auto dense = std::make_unique<Network>();
  LargeNetwork sparse;
  testing::SolveCaseText(*dense, CaseText(GetParam()));
  testing::SolveCaseText(sparse, CaseText(GetParam()));
  EXPECT_LE(sparse.LargestMismatch, LargeMismatchTol);
  const bool denseStopsEarlier = dense->LargestMismatch > LargeMismatchTol;
  const double agreement = denseStopsEarlier ? 5 * dense->LargestMismatch : AgreementTol;
  if (denseStopsEarlier) {
    EXPECT_GT(sparse.NewtonIter, dense->NewtonIter);
  } else {
    EXPECT_LE(std::abs(dense->NewtonIter - sparse.NewtonIter), 1);
  }
  for (int k = 1; k <= dense->NBus; ++k) {
    EXPECT_NEAR(dense->V[k].re, sparse.V[k].re, agreement) << "bus " << k;
    EXPECT_NEAR(dense->V[k].im, sparse.V[k].im, agreement) << "bus " << k;
    EXPECT_NEAR(dense->Pcalc[k], sparse.Pcalc[k], agreement) << "bus " << k;
    EXPECT_NEAR(dense->Qcalc[k], sparse.Qcalc[k], agreement) << "bus " << k;
  }
  for (int l = 1; l <= dense->NLink; ++l) {
    EXPECT_NEAR(dense->LinkFlow[l].Sij.re, sparse.LinkFlow[l].Sij.re, agreement) << "link " << l;
    EXPECT_NEAR(dense->LinkFlow[l].Sij.im, sparse.LinkFlow[l].Sij.im, agreement) << "link " << l;
    EXPECT_NEAR(dense->LinkFlow[l].Sji.re, sparse.LinkFlow[l].Sji.re, agreement) << "link " << l;
    EXPECT_NEAR(dense->LinkFlow[l].Sji.im, sparse.LinkFlow[l].Sji.im, agreement) << "link " << l;
  }
  EXPECT_NEAR(dense->Losses.re, sparse.Losses.re, agreement);
  EXPECT_NEAR(dense->Losses.im, sparse.Losses.im, agreement);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallCase, ::testing::ValuesIn(testing::ReferenceCases()),
                         [](const ::testing::TestParamInfo<testing::ReferenceCase>& info) {
                           return info.param.name;
                         });

// The slow cases keep their own behaviour: the one that runs all 500 steps
// and the one that stalls both end with the warning's step count.
TEST(LargeEngine, TheLongCasesStillWarn) {
  for (const char* name : {"NEWTON500", "SLOW50"}) {
    LargeNetwork net;
    const fs::path prn = fs::path(TEVO_TEST_DATA) / "slow" / (std::string(name) + ".PRN");
    testing::SolveCaseText(net, testing::ReadFile(prn));
    EXPECT_EQ(net.NewtonIter, NewtonMaxIter) << name;
  }
}

// After convergence the mismatches of the final voltages meet the program's
// own rule: their Euclidean norm over NBus (P of every bus but the swing bus,
// Q of every load) is at most the tolerance, 1e-9. That rule, not a bound per
// bus, is what the iteration promises: it measures the norm before the last
// correction, and the line search may take that correction twice (its second
// multiple is compared with the start of the step), which lands about as far
// from the solution on the other side. So a bus may keep up to NBus * 1e-9.
// The losses are the sum of the flows into the links at both ends.
TEST(LargeEngine, GeneratedNetworksBalanceEveryBus) {
  const int sizes[] = {51, 77, 150, 400, 1000, 2000};
  std::uint64_t seed = 1;
  for (const int size : sizes) {
    for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
      const testing::MeshedCase c = testing::GenerateMeshedCase(size, seed, 1.5 + 0.5 * repeat);
      LargeNetwork net;
      testing::SolveCaseText(net, c.text);
      SCOPED_TRACE("buses " + std::to_string(size) + ", seed " + std::to_string(seed));
      ASSERT_LT(net.NewtonIter, NewtonMaxIter);
      ASSERT_LE(net.ConvergeNorm, NewtonTol);
      double squares = 0.0;
      for (int p = 2; p <= net.NBus; ++p) {
        const int k = net.BusOrder[p];
        const double dP = net.Pcalc[k] - net.Sspec[k].re;
        const double dQ = p >= net.NumGen + 2 ? net.Qcalc[k] - net.Sspec[k].im : 0.0;
        EXPECT_LT(std::fabs(dP), net.NBus * NewtonTol) << "P of bus " << k;
        EXPECT_LT(std::fabs(dQ), net.NBus * NewtonTol) << "Q of bus " << k;
        squares += dP * dP + dQ * dQ;
      }
      EXPECT_LE(std::sqrt(squares) / net.NBus, NewtonTol);
      Complex flows{0.0, 0.0};
      for (int l = 1; l <= net.NLink; ++l) {
        flows = ComplexAdd(flows, ComplexAdd(net.LinkFlow[l].Sij, net.LinkFlow[l].Sji));
      }
      EXPECT_NEAR(net.Losses.re, flows.re, 1e-8 * net.NBus);
      EXPECT_NEAR(net.Losses.im, flows.im, 1e-8 * net.NBus);
    }
  }
}

// A Newton matrix with an empty column: KLU finds no pivot, which is the
// singular matrix's pause and stop.
TEST(SparseLU, ASingularMatrixPausesAndStops) {
  SparseJacobian J;
  J.size = 2;
  J.columnStart = {0, 2, 2};
  J.row = {0, 1};
  J.value = {1.0, 2.0};
  SparseLU lu(J);
  testing::MemoryDevice device;
  Console console(device);
  console.Write("Newton Step 1");
  try {
    lu.Factorise(J, console);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(), "Run-time error: division by zero.");
  }
  EXPECT_EQ(device.out, "Newton Step 1\npause in LUDCMP - singular matrix\n" + device.lineMark);
  EXPECT_EQ(device.linesRead, 1);
}

// A pivot that is not zero but vanishingly small against the others is the
// same stop; a sound matrix is solved.
TEST(SparseLU, ATinyPivotStopsAndASoundMatrixSolves) {
  SparseJacobian J;
  J.size = 2;
  J.columnStart = {0, 2, 4};
  J.row = {0, 1, 0, 1};
  J.value = {1.0, 1.0, 0.0, 1e-25};  // [[1 0] [1 1e-25]]: no zero pivot
  testing::MemoryDevice device;
  Console console(device);
  {
    SparseLU lu(J);
    EXPECT_THROW(lu.Factorise(J, console), RunStop);
  }
  J.value = {4.0, 1.0, 2.0, 3.0};  // [[4 2] [1 3]]
  SparseLU lu(J);
  lu.Factorise(J, console);
  double b[2] = {8.0, 7.0};
  lu.Solve(b);
  EXPECT_NEAR(b[0], 1.0, 1e-15);
  EXPECT_NEAR(b[1], 2.0, 1e-15);
}

}  // namespace
}  // namespace tevo
