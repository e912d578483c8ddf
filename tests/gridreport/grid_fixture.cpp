#include "grid_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tevo::testing {

namespace {

using grid::BusKind;
using grid::Complex;

constexpr double Inf = std::numeric_limits<double>::infinity();

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

grid::GridBus Bus(long long number, const char* name, BusKind kind, double baseKv) {
  grid::GridBus bus;
  bus.number = number;
  bus.name = name;
  bus.fileKind = bus.kind = kind;
  bus.baseKv = baseKv;
  bus.vmin = 0.95;
  bus.vmax = 1.05;
  return bus;
}

grid::GridGenerator Generator(int row, int bus, long long number, double pg, double qg, double qmin,
                              double qmax) {
  grid::GridGenerator g;
  g.row = row;
  g.bus = bus;
  g.busNumber = number;
  g.pg = pg;
  g.qg = qg;
  g.qmin = qmin;
  g.qmax = qmax;
  return g;
}

grid::GridBranch Branch(int row, int from, int to, long long fromNumber, long long toNumber,
                        double x, double rateA) {
  grid::GridBranch b;
  b.row = row;
  b.from = from;
  b.to = to;
  b.fromNumber = fromNumber;
  b.toNumber = toNumber;
  b.x = x;
  b.rateA = rateA;
  return b;
}

}  // namespace

// The voltages are chosen so that the flows come out round:
//   V10 = 1, V20 = 1 - j0.1 (|V| = sqrt(1.01) = 1.0049876, -5.7105931 deg).
//   Row 1, 10-20, x = 0.1: I = (V10 - V20)/(j0.1) = 1, so S into it at 10 is
//   1 + j0 and at 20 is V20 * conj(-1) = -1 + j0.1; the loss is j0.1 and the
//   larger |S|, sqrt(1.01), is 125.62345 % of its rating of 0.8.
//   Row 2, 20-30, x = 0.2, t = 1.1 at 5 deg: V30 = V20/t - j0.1 makes the
//   series current (V20/t - V30)/(j0.2) = 0.5, so S into it is 0.5 V20/t at
//   20 and -0.5 V30 at 30, the loss j0.05; |I| is 0.5/1.1 at 20 and 0.5 at
//   30, 0.1141008 kA on 230 kV and 0.2510219 kA on 115 kV (base currents
//   100/(sqrt(3) 230) and 100/(sqrt(3) 115) kA).
//   |V30| = 0.9373739 at -16.727531 deg, below its VMIN of 0.95; its shunt
//   (B = 0.1) injects 0.1 |V30|^2 = 0.0878670.
// The loads are what the generators give less the injections, so that the
// solution is one of the grid: 0.2 + j0.1 at 10, 0.9511459 + j0.2848978 at
// 20, 0.4488541 - j0.0470308 at 30.
GridCase SmallGridCase() {
  GridCase c;
  grid::Grid& g = c.grid;
  g.source = "cases/small3.m";
  g.baseMva = 100;
  g.buses = {Bus(10, "North", BusKind::Swing, 230), Bus(20, "Middle", BusKind::Generator, 230),
             Bus(30, "South", BusKind::Load, 115)};
  g.buses[2].bs = 0.1;
  g.generators = {
      Generator(1, 0, 10, 0.7, 0.05, -0.1, 0.04), Generator(2, 0, 10, 0.5, 0.05, -Inf, Inf),
      Generator(3, 1, 20, 0.4, 0.3, -0.2, 0.3), Generator(4, 2, 30, 0.0, 0.0, -0.1, 0.1)};
  g.generators[3].inService = false;
  g.branches = {Branch(1, 0, 1, 10, 20, 0.1, 0.8), Branch(2, 1, 2, 20, 30, 0.2, 0.0),
                Branch(3, 0, 2, 10, 30, 0.1, 1.0)};
  g.branches[1].tap = 1.1;
  g.branches[1].shift = Radians(5.0);
  g.branches[1].transformer = true;
  g.branches[2].r = 0.01;
  g.branches[2].b = 0.02;
  g.branches[2].inService = false;

  const Complex t = std::polar(1.1, Radians(5.0));
  const Complex v20(1.0, -0.1);
  const Complex v30 = v20 / t - Complex(0.0, 0.1);
  flow::GridSolution& s = c.solution;
  s.converged = true;
  s.newtonSteps = 4;
  s.limitRounds = 1;
  s.mismatch = 3.5e-10;
  s.history = {0.5, 2e-3, 3e-7, 0.02, 1e-5, 3.5e-10};
  s.v = {Complex(1.0, 0.0), v20, v30};
  s.kind = {BusKind::Swing, BusKind::Load, BusKind::Load};
  s.branches = {{Complex(1.0, 0.0), Complex(-1.0, 0.1)}, {0.5 * v20 / t, -0.5 * v30}, {}};
  s.injection = {s.branches[0].from, s.branches[0].to + s.branches[1].from,
                 s.branches[1].to - Complex(0.0, 0.1 * std::norm(v30))};
  s.generators = {{0.7, 0.05, flow::LimitSide::None},
                  {0.5, 0.05, flow::LimitSide::None},
                  {0.4, 0.3, flow::LimitSide::Max},
                  {}};
  g.buses[0].pd = 0.2;
  g.buses[0].qd = 0.1;
  const Complex load20 = Complex(0.4, 0.3) - s.injection[1];
  g.buses[1].pd = load20.real();
  g.buses[1].qd = load20.imag();
  g.buses[2].pd = -s.injection[2].real();
  g.buses[2].qd = -s.injection[2].imag();
  return c;
}

GridCase HugeGridCase() {
  GridCase c = SmallGridCase();
  grid::Grid& g = c.grid;
  flow::GridSolution& s = c.solution;
  const char* names[] = {"Bus 7 of a very long name \xC3\xA9\xE2\x80\x94 twenty-four",
                         "\x82\x94 code page\t437 \x01 name", "12North"};
  for (std::size_t k = 0; k < g.buses.size(); ++k) {
    g.buses[k].name = names[k];
    g.buses[k].number = 123456789012345LL + static_cast<long long>(k);
    g.buses[k].baseKv = 1e300;
  }
  g.buses[2].gs = -1e300;
  g.buses[2].pd = std::numeric_limits<double>::quiet_NaN();
  g.buses[0].qd = -Inf;
  for (grid::GridBranch& b : g.branches) {
    b.row += 999999999;
    b.fromNumber = g.buses[static_cast<std::size_t>(b.from)].number;
    b.toNumber = g.buses[static_cast<std::size_t>(b.to)].number;
    b.rateA = 1e-300;
  }
  g.branches[1].tap = 1e10;
  g.branches[1].shift = -1e300;
  g.baseMva = 1e300;
  for (grid::GridGenerator& gen : g.generators) {
    gen.row += 999999999;
    gen.busNumber = g.buses[static_cast<std::size_t>(gen.bus)].number;
    gen.qmin = -1e300;
  }
  s.v = {Complex(1e300, -1e300), Complex(-1e-300, 1e-300),
         Complex(std::numeric_limits<double>::quiet_NaN(), 0.0)};
  s.branches[0] = {Complex(1e300, -1e300), Complex(-Inf, Inf)};
  s.branches[1] = {Complex(-1e-300, 5e299), Complex(-1e299, -1e-299)};
  s.injection = {Complex(1e300, 1e300), Complex(-1e300, -Inf), Complex(0.0, -0.0)};
  s.generators[0].pg = -1e300;
  s.generators[1].qg = std::numeric_limits<double>::quiet_NaN();
  s.mismatch = 1.7976931348623157e308;
  s.history = {1e300, Inf, 1e-300};
  s.newtonSteps = 2147483647;
  s.limitRounds = 2147483647;
  return c;
}

GridCase ChainGridCase(int buses) {
  GridCase c;
  grid::Grid& g = c.grid;
  g.source = "chain.m";
  flow::GridSolution& s = c.solution;
  for (int k = 0; k < buses; ++k) {
    const BusKind kind = k == 0 ? BusKind::Swing : k % 5 == 0 ? BusKind::Generator : BusKind::Load;
    g.buses.push_back(Bus(k + 1, "", kind, 0));
    s.v.push_back(std::polar(1.0 + 0.08 * std::sin(0.37 * k), -0.001 * k));
    s.kind.push_back(kind);
    s.injection.emplace_back(-0.01, -0.005);
    if (k > 0) {
      g.branches.push_back(Branch(k, k - 1, k, k, k + 1, 0.05, k % 3 == 0 ? 0.0 : 0.5));
      s.branches.push_back({Complex(0.6 * std::abs(std::cos(0.11 * k)), 0.1), Complex(-0.5, -0.1)});
    }
  }
  s.converged = true;
  s.newtonSteps = 3;
  s.history = {1.0, 1e-3, 1e-7, 1e-12};
  return c;
}

gridreport::FullReportHeading TestHeading() {
  gridreport::FullReportHeading heading;
  heading.input = "cases/small3.m";
  heading.time = "2026-12-26 09:05:02";
  heading.options = {"--q-limits"};
  heading.stamp = RunStamp{DateTime{2026, 12, 26, 9, 5, 2}, "0123456789abcdef"};
  return heading;
}

}  // namespace tevo::testing
