// LU factorisation and solve: known systems, the scaled pivot choice, ties,
// parity, the stand-in for a zero pivot, and the pause on a zero row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/run_stop.h"
#include "solver/lu.h"
#include "support/memory_device.h"

namespace tevo {
namespace {

using Rows = std::vector<std::vector<double>>;

// The factors are not kept here: they stay in the fixture's a, so pivots serves LUSOLVE only until
// the next Factor overwrites a.
struct Factored {
  double parity = 0.0;
  PivotTable pivots{};
};

// Shifts the rows, counted from 0, to the matrix's indices from 1. Rows must be square; entries of
// a outside the block keep their earlier values.
void Load(JacobianMatrix& a, const Rows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows.size(); ++j)
      a(static_cast<int>(i + 1), static_cast<int>(j + 1)) = rows[i][j];
}

class LuTest : public ::testing::Test {
 protected:
  Factored Factor(const Rows& rows) {
    Load(a, rows);
    Factored f;
    f.parity = LUDCMP(a, static_cast<int>(rows.size()), f.pivots, console);
    return f;
  }

  // Solves rows x = b and checks the residual of every equation.
  void ExpectSolves(const Rows& rows, const std::vector<double>& b) {
    const int n = static_cast<int>(rows.size());
    const Factored f = Factor(rows);
    EquationVector x{};
    for (int i = 1; i <= n; ++i) x[i] = b[static_cast<std::size_t>(i - 1)];
    LUSOLVE(a, n, f.pivots, x);
    for (int i = 0; i < n; ++i) {
      double lhs = 0.0;
      // The residual needs the caller's rows, since a now holds the factors. x counts from 1, rows
      // and b from 0.
      for (int j = 0; j < n; ++j) lhs += rows[i][j] * x[j + 1];
      EXPECT_NEAR(lhs, b[i], 1e-12) << "equation " << i + 1;
    }
  }

  // Declared before console, which is built on it: members are initialised in order of
  // declaration.
  testing::MemoryDevice device;
  Console console{device};
  JacobianMatrix a;
};

TEST_F(LuTest, SolvesAKnownSystem) {
  const Rows rows = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
  const Factored f = Factor(rows);
  EquationVector x{};
  x[1] = 8;
  x[2] = -11;
  x[3] = -3;
  LUSOLVE(a, 3, f.pivots, x);
  EXPECT_NEAR(x[1], 2.0, 1e-14);
  EXPECT_NEAR(x[2], 3.0, 1e-14);
  EXPECT_NEAR(x[3], -1.0, 1e-14);
}

// With one unknown nothing is eliminated, so the entry stays 4 and 2 / 4 = 0.5 is exact; hence the
// comparisons without tolerance.
TEST_F(LuTest, SingleUnknown) {
  const Factored f = Factor({{4.0}});
  EXPECT_EQ(a(1, 1), 4.0);
  EXPECT_EQ(f.pivots[1], 1);
  EXPECT_EQ(f.parity, 1.0);
  EquationVector x{};
  x[1] = 2.0;
  LUSOLVE(a, 1, f.pivots, x);
  EXPECT_EQ(x[1], 0.5);
}

// The values 3, 9 and 5 are markers: with n = 0 a write to the first element of any table would
// change one.
TEST_F(LuTest, EmptySystemReturnsAtOnce) {
  a(1, 1) = 3.0;
  PivotTable pivots{};
  pivots[1] = 9;
  EXPECT_EQ(LUDCMP(a, 0, pivots, console), 1.0);
  EquationVector x{};
  x[1] = 5.0;
  LUSOLVE(a, 0, pivots, x);
  EXPECT_EQ(a(1, 1), 3.0);
  EXPECT_EQ(pivots[1], 9);
  EXPECT_EQ(x[1], 5.0);
}

TEST_F(LuTest, PivotIsChosenByTheScaledFigure) {
  // Row 3 has the largest entry of column 1, but row 2 the largest relative
  // to its own row.
  const Rows rows = {{1, 100, 0}, {2, 1, 0}, {5, 0, 100}};
  const Factored f = Factor(rows);
  // The figures of column 1 are 1/100 = 0.01, 2/2 = 1 and 5/100 = 0.05.
  EXPECT_EQ(f.pivots[1], 2);
  ExpectSolves(rows, {1, 2, 3});
}

TEST_F(LuTest, EqualFiguresKeepTheLowerRow) {
  // Column 1: rows 2 and 3 both have figure 1, row 1 less.
  const Factored f = Factor({{1, 4, 0}, {2, 1, 0}, {3, 0, 3}});
  // Only a strictly larger figure may replace the pivot found so far; accepting an equal one would
  // give 3 here.
  EXPECT_EQ(f.pivots[1], 2);
  // Rows 1 and 2 tie in column 1, row 1 is the diagonal: no exchange.
  const Factored g = Factor({{1, 1}, {2, 1}});
  EXPECT_EQ(g.pivots[1], 1);
  EXPECT_EQ(g.pivots[2], 2);
  EXPECT_EQ(g.parity, 1.0);
}

struct ParityCase {
  Rows rows;
  int exchanges;
  double parity;
};

TEST_F(LuTest, EachExchangeNegatesTheParity) {
  const std::vector<ParityCase> cases = {
      {{{1, 0}, {0, 1}}, 0, 1.0},
      {{{0, 1}, {1, 0}}, 1, -1.0},
      {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2, 1.0},
      {{{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}}, 3, -1.0},
  };
  for (const ParityCase& c : cases) {
    const Factored f = Factor(c.rows);
    int exchanges = 0;
    // pivots[j] is the row exchanged with row j at column j, not a permutation: the three-row case
    // gives 3, 3, 3, which is two exchanges.
    for (int j = 1; j <= static_cast<int>(c.rows.size()); ++j) exchanges += f.pivots[j] != j;
    EXPECT_EQ(exchanges, c.exchanges);
    EXPECT_EQ(f.parity, c.parity);
    ExpectSolves(c.rows, std::vector<double>(c.rows.size(), 1.0));
  }
}

TEST_F(LuTest, AZeroPivotBecomesTinyWithoutAMessage) {
  // Column 2 vanishes from the diagonal down after elimination.
  Factor({{1, 1, 0}, {1, 1, 1}, {0, 0, 1}});
  // Both candidates cancel: 1 - 1*1 = 0 on the diagonal and 0 - 0*1 = 0 below, so no exchange can
  // help.
  EXPECT_EQ(a(2, 2), TinyPivot);
  // The last diagonal entry vanishes.
  Factor({{1, 1}, {1, 1}});
  // No row lies below this pivot, but back substitution still divides by it, so it too must be
  // replaced.
  EXPECT_EQ(a(2, 2), TinyPivot);
  EXPECT_EQ(device.out, "");
  EXPECT_EQ(device.linesRead, 0);
}

TEST_F(LuTest, LeadingZerosOfThePermutedRightHandSideAreSkipped) {
  const Rows rows = {{1, 2, 0, 1}, {4, 1, 1, 0}, {0, 3, 5, 1}, {2, 0, 1, 6}};
  ExpectSolves(rows, {0, 0, 0, 1});
  ExpectSolves(rows, {0, 0, 2, 0});
  // Column 1 exchanges rows 1 and 2 (figures 0.5 and 1), so the 1 moves to second place behind one
  // zero; the two solves above have three and two leading zeros.
  ExpectSolves(rows, {1, 0, 0, 0});
}

TEST_F(LuTest, LeavesEverythingOutsideTheBlockAlone) {
  for (int r = 1; r <= MaxEq; ++r)
    for (int c = 1; c <= MaxEq; ++c) a(r, c) = -2.5;
  // Load and the factorisation may touch only the 2 by 2 block, so the fill must survive
  // everywhere else.
  Factor({{3, 1}, {1, 2}});
  for (int r = 1; r <= MaxEq; ++r) {
    for (int c = 1; c <= MaxEq; ++c) {
      if (r <= 2 && c <= 2) continue;
      ASSERT_EQ(a(r, c), -2.5) << r << "," << c;
    }
  }
}

TEST_F(LuTest, AZeroRowPausesThenStops) {
  device.lineMark = "<Enter>";
  std::string stopMessage;
  try {
    // Takes the expected message from the stop itself, so the test does not depend on its wording.
    DivisionByZeroStop();
  } catch (const RunStop& stop) {
    stopMessage = stop.Message();
  }
  try {
    Factor({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}});
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(), stopMessage);
  }
  // The mark after the text shows that the line is read once the message is out.
  EXPECT_EQ(device.out, "pause in LUDCMP - singular matrix\n<Enter>");
  EXPECT_EQ(device.linesRead, 1);
}

}  // namespace
}  // namespace tevo
