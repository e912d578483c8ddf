// The Newton Jacobian against central differences of the injections, and its
// layout: magnitude columns first, real-power rows first, nothing written
// outside the leading block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

#include "solver/case_builder.h"
#include "solver/injections.h"
#include "solver/jacobian.h"
#include "support/bits.h"

namespace tevo {
namespace {

using testing::BuildCase;
using testing::BuildSample;

// The mismatch-free equation values of the Newton system, in its row order.
std::vector<double> EquationValues(Network& net) {
  ComputeInjections(net);
  std::vector<double> f;
  for (int p = 2; p <= net.NBus; ++p) f.push_back(net.Pcalc[net.BusOrder[p]]);
  for (int p = net.NumGen + 2; p <= net.NBus; ++p) f.push_back(net.Qcalc[net.BusOrder[p]]);
  return f;
}

// The unknown of column c: a load magnitude, or an angle in radians (held in
// degrees in Vang).
double& Unknown(Network& net, int c, double& degreesPerUnit) {
  for (int p = 2; p <= net.NBus; ++p) {
    if (p >= FirstLoadPosition(net) && MagnitudeColumn(net, p) == c) {
      degreesPerUnit = 1.0;
      return net.Vmag[net.BusOrder[p]];
    }
    if (AngleColumn(net, p) == c) {
      degreesPerUnit = 180.0 / std::numbers::pi;
      return net.Vang[net.BusOrder[p]];
    }
  }
  ADD_FAILURE() << "no unknown in column " << c;
  return net.Vmag[0];
}

void RandomVoltages(Network& net, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> mag(0.9, 1.1);
  std::uniform_real_distribution<double> ang(-25.0, 25.0);
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    if (p >= net.NumGen + 2) net.Vmag[k] = mag(gen);
    net.Vang[k] = ang(gen);
  }
}

void ExpectJacobianMatchesDifferences(Network& net) {
  const int numEq = NumEquations(net);
  ASSERT_GE(numEq, 1);
  // Every entry of the block must be assigned: start from NaN.
  for (int r = 1; r <= numEq; ++r)
    for (int c = 1; c <= numEq; ++c) net.Jacobian(r, c) = std::numeric_limits<double>::quiet_NaN();
  BuildJacobian(net);

  const double h = 1e-6;
  for (int c = 1; c <= numEq; ++c) {
    double scale = 1.0;
    double& x = Unknown(net, c, scale);
    const double x0 = x;
    x = x0 + h * scale;
    const std::vector<double> up = EquationValues(net);
    x = x0 - h * scale;
    const std::vector<double> down = EquationValues(net);
    x = x0;
    for (int r = 1; r <= numEq; ++r) {
      const double fd = (up[r - 1] - down[r - 1]) / (2.0 * h);
      const double j = net.Jacobian(r, c);
      EXPECT_NEAR(j, fd, 1e-6 * std::max(1.0, std::fabs(fd))) << "row " << r << " column " << c;
    }
  }
}

struct JacobianCase {
  std::string name;
  std::function<void(Network&)> build;
  friend void PrintTo(const JacobianCase& c, std::ostream* os) { *os << c.name; }
};

class JacobianDifferences : public ::testing::TestWithParam<JacobianCase> {};

TEST_P(JacobianDifferences, EveryEntryIsTheDerivativeOfItsEquation) {
  for (unsigned seed : {1u, 2u, 3u}) {
    Network net;
    GetParam().build(net);
    RandomVoltages(net, seed);
    ExpectJacobianMatchesDifferences(net);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Networks, JacobianDifferences,
    ::testing::Values(
        // Two generators; the off-square upper left block.
        JacobianCase{"Sample", [](Network& net) { BuildSample(net); }},
        // Swing bus 4 and a generator after the loads: positions differ from bus numbers.
        JacobianCase{"Reordered",
                     [](Network& net) {
                       BuildCase(net, 4, 1.02,
                                 {{'L', -0.5, -0.2}, {'L', -0.3, -0.1}, {'L', -0.4, 0.1},
                                  {'L', 0, 0}, {'G', 0.6, 1.04}},
                                 {{1, 2, 0.05, 0.25, 0.02}, {2, 3, 0.1, 0.3, 0.0},
                                  {3, 4, 0.02, 0.1, 0.03}, {4, 5, 0.08, 0.2, 0.01},
                                  {5, 1, 0.03, 0.15, 0.02}, {2, 5, 0.1, 0.4, 0.0}});
                     }},
        // Every bus but the swing a generator: only the angle block.
        JacobianCase{"AllGenerators",
                     [](Network& net) {
                       BuildCase(net, 1, 1.0,
                                 {{'L', 0, 0}, {'G', 0.2, 1.01}, {'G', -0.3, 0.98}, {'G', 0.1, 1.03}},
                                 {{1, 2, 0.05, 0.2, 0.01}, {2, 3, 0.04, 0.3, 0.02},
                                  {3, 4, 0.06, 0.25, 0.0}, {4, 1, 0.1, 0.2, 0.03}});
                     }}),
    [](const ::testing::TestParamInfo<JacobianCase>& info) { return info.param.name; });

TEST(Jacobian, LayoutAtFlatVoltages) {
  Network net;
  BuildSample(net);
  for (int k = 1; k <= net.NBus; ++k) {
    net.Vmag[k] = 1.0;
    net.Vang[k] = 0.0;
  }
  BuildJacobian(net);
  // nTheta = 5, nV = 3: bus 4 (position 4) has magnitude column 1, angle
  // column 6 and reactive row 6; bus 2 (position 2) real row 1, angle column 4.
  const Complex y45 = net.Ybus(4, 5);
  const Complex y24 = net.Ybus(2, 4);
  EXPECT_EQ(NumEquations(net), 8);
  EXPECT_DOUBLE_EQ(net.Jacobian(3, 2), y45.re);    // dP4/dV5 = G45
  EXPECT_DOUBLE_EQ(net.Jacobian(3, 7), -y45.im);   // dP4/dtheta5 = -B45
  EXPECT_DOUBLE_EQ(net.Jacobian(6, 2), -y45.im);   // dQ4/dV5 = -B45
  EXPECT_DOUBLE_EQ(net.Jacobian(6, 7), -y45.re);   // dQ4/dtheta5 = -G45
  EXPECT_DOUBLE_EQ(net.Jacobian(1, 1), y24.re);    // dP2/dV4 = G24
  EXPECT_DOUBLE_EQ(net.Jacobian(1, 6), -y24.im);   // dP2/dtheta4 = -B24
}

TEST(Jacobian, WritesNothingOutsideTheLeadingBlock) {
  Network net;
  BuildSample(net);
  RandomVoltages(net, 7);
  for (int r = 1; r <= MaxEq; ++r)
    for (int c = 1; c <= MaxEq; ++c) net.Jacobian(r, c) = 7.5;
  BuildJacobian(net);
  const int numEq = NumEquations(net);
  for (int r = 1; r <= MaxEq; ++r) {
    for (int c = 1; c <= MaxEq; ++c) {
      if (r <= numEq && c <= numEq) continue;
      ASSERT_EQ(net.Jacobian(r, c), 7.5) << "row " << r << " column " << c;
    }
  }
}

TEST(Jacobian, ABusWithoutLinksHasZeroRows) {
  Network net;
  BuildCase(net, 1, 1.0, {{'L', 0, 0}, {'L', -0.1, 0}, {'L', 0, 0}}, {{1, 2, 0.1, 0.2, 0.01}});
  RandomVoltages(net, 3);
  BuildJacobian(net);
  // Bus 3: real row 2, reactive row 4.
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(net.Jacobian(2, c), 0.0);
    EXPECT_EQ(net.Jacobian(4, c), 0.0);
  }
}

// The derivative formulas term by term over full rows, with the functions
// taken for every pair of positions.
void ReferenceJacobian(Network& net, std::vector<std::vector<double>>& J) {
  BuildTrigTables(net);
  const int n = net.NBus;
  J.assign(NumEquations(net) + 1, std::vector<double>(NumEquations(net) + 1, 0.0));
  for (int p = 2; p <= n; ++p) {
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    const bool load = p >= FirstLoadPosition(net);
    const int r = PEquationRow(net, p);
    const int row = QEquationRow(net, p);
    const int c = MagnitudeColumn(net, p);
    const int a = AngleColumn(net, p);
    if (load) J[r][c] = Vk * net.Ybus(k, k).re;
    J[r][a] = 0.0;
    if (load) J[row][c] = (-Vk) * net.Ybus(k, k).im;
    if (load) J[row][a] = 0.0;
    for (int q = 1; q <= n; ++q) {
      const int m = net.BusOrder[q];
      const double Vm = net.Vmag[m];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      if (load) J[r][c] = J[r][c] + Vm * (G * C + B * S);
      if (load) J[row][c] = J[row][c] + Vm * (G * S - B * C);
      if (q == p) continue;
      J[r][a] = J[r][a] + (Vk * Vm) * (B * C - G * S);
      if (load) J[row][a] = J[row][a] + (Vk * Vm) * (G * C + B * S);
      if (q >= FirstLoadPosition(net)) {
        J[r][MagnitudeColumn(net, q)] = Vk * (G * C + B * S);
        if (load) J[row][MagnitudeColumn(net, q)] = Vk * (G * S - B * C);
      }
      if (q >= 2) {
        J[r][AngleColumn(net, q)] = (Vk * Vm) * (G * S - B * C);
        if (load) J[row][AngleColumn(net, q)] = ((-Vk) * Vm) * (G * C + B * S);
      }
    }
  }
}

// Whether two entries agree to the bit, but for the sign of a zero where it
// may be open; any two NaN agree (which NaN a sum passes on depends on the
// order of the operands the compiler chose).
bool SameEntry(double a, double b, bool zeroSignOpen) {
  if (std::isnan(a) && std::isnan(b)) return true;
  if (zeroSignOpen && a == 0.0 && b == 0.0) return true;
  return testing::SameBits(a, b);
}

// Voltages that are zero, lossless links (G = 0), differences beyond 90
// degrees and negative magnitudes make zero terms that carry signs into the
// entries of pairs without a link and into zero running sums. Every entry is
// that of the formulas over full rows, to the bit but for the sign of a zero;
// the signs too where a voltage that a correction adds to is -0, or a voltage
// lies outside the pattern's bounds (where a zero term may be a NaN).
TEST(Jacobian, EveryEntryIsThatOfTheFullFormulas) {
  struct Voltages {
    const char* name;
    std::function<void(Network&)> edit;  // of the random voltages
    bool zeroSignsOpen;
  };
  auto load = [](Network& net) { return net.BusOrder[FirstLoadPosition(net)]; };
  const Voltages variants[] = {
      {"random", [](Network&) {}, true},
      {"an angle of -0", [&](Network& net) { net.Vang[load(net)] = -0.0; }, false},
      {"a magnitude of -0", [&](Network& net) { net.Vmag[load(net)] = -0.0; }, false},
      {"a magnitude beyond the bounds", [&](Network& net) { net.Vmag[load(net)] = 1e200; }, false},
      {"an angle beyond the bounds", [&](Network& net) { net.Vang[load(net)] = 1e301; }, false},
  };
  for (const Voltages& v : variants) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      Network net;
      if (seed % 2 == 0) {
        BuildSample(net);
      } else {
        BuildCase(net, 1, 1.0,
                  {{'L', 0, 0}, {'L', -0.5, -0.2}, {'G', 0.3, 1.02}, {'L', 0, 0}, {'L', -0.1, 0.1},
                   {'L', 0, 0}},
                  {{1, 2, 0.0, 0.2, 0.0}, {2, 3, 0.0, 0.3, 0.0}, {3, 4, 0.05, 0.25, 0.01},
                   {4, 5, 0.0, 0.1, 0.0}, {5, 6, 0.0, 0.4, 0.0}});
      }
      std::mt19937 gen(seed);
      std::uniform_real_distribution<double> ang(-400.0, 400.0);
      std::uniform_real_distribution<double> mag(-0.5, 1.5);
      for (int p = 2; p <= net.NBus; ++p) {
        const int k = net.BusOrder[p];
        net.Vang[k] = (gen() % 3 == 0) ? 0.0 : ang(gen) * (seed % 4 < 2 ? 1.0 : 0.01);
        if (p >= net.NumGen + 2) net.Vmag[k] = (gen() % 5 == 0) ? 0.0 : mag(gen);
      }
      v.edit(net);
      std::vector<std::vector<double>> expected;
      ReferenceJacobian(net, expected);
      BuildJacobian(net);
      const int numEq = NumEquations(net);
      for (int r = 1; r <= numEq; ++r) {
        for (int c = 1; c <= numEq; ++c) {
          ASSERT_TRUE(SameEntry(net.Jacobian(r, c), expected[r][c], v.zeroSignsOpen))
              << v.name << ", seed " << seed << " row " << r << " column " << c << ": "
              << testing::BitText(net.Jacobian(r, c)) << " against "
              << testing::BitText(expected[r][c]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tevo
