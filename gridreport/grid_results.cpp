/*
 * Derives bus, branch and generator figures from a grid and its solution and sums them into the
 * case totals along the way. After the size check, one pass over the buses fills voltages, loads
 * and shunts, a second adds generator output to those same bus entries, and a third works out
 * branch losses, currents and loading. Results keep the grid's order, so an index means the same
 * row in both.
 */
#include "gridreport/grid_results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tevo::gridreport {

namespace {

using grid::Grid;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Only the counts are compared; the loops that follow index the solution by grid position and rely
// on this having run first.
void CheckSizes(const Grid& grid, const flow::GridSolution& solution) {
  const std::size_t n = grid.buses.size();
  if (solution.v.size() != n || solution.injection.size() != n || solution.kind.size() != n ||
      solution.generators.size() != grid.generators.size() ||
      solution.branches.size() != grid.branches.size()) {
    throw std::invalid_argument("the solution is not one of this grid");
  }
}

// With a VMAX of 1.05 and a margin of 1e-6, 1.0500005 still gives None and 1.0501 gives Above. A
// NaN x fails both comparisons and gives None, and an infinite limit is not passed by a finite x.
Passed Against(double x, double lo, double hi, double margin) {
  if (x < lo - margin) return Passed::Below;
  if (x > hi + margin) return Passed::Above;
  return Passed::None;
}

// The current of a power s at a voltage v, in kA on the bus's base.
double Kiloamperes(Complex s, Complex v, double baseMva, double baseKv) {
  // Written as a negation so that a NaN base is refused along with zero and negative ones.
  if (!(baseKv > 0)) return NaN;
  // |S|/|V| is the per-unit current, and the rest is the three-phase base current: 1.0 p.u. at 1.0
  // p.u. voltage on 100 MVA and 230 kV gives about 0.251 kA.
  return std::abs(s) / std::abs(v) * baseMva / (std::numbers::sqrt3 * baseKv);
}

BranchResult BranchOf(const Grid& grid, const grid::GridBranch& b, const flow::BranchFlow& flow,
                      const std::vector<Complex>& v) {
  BranchResult r;
  r.from = flow.from;
  r.to = flow.to;
  // Set before the return for a branch out of service, which thus has no currents, while its loss
  // and charging stay 0 and add nothing to the totals.
  r.currentFrom = r.currentTo = NaN;
  const double sMax = std::max(std::abs(flow.from), std::abs(flow.to));
  r.loading = b.rateA > 0 ? 100.0 * sMax / b.rateA : NaN;
  // The margin is a fraction here: a rating of 1.2 is passed above 1.2000012.
  r.overRating = b.rateA > 0 && sMax > b.rateA * (1.0 + LimitMargin);
  if (!b.inService) return r;
  const Complex vf = v[static_cast<std::size_t>(b.from)];
  const Complex vt = v[static_cast<std::size_t>(b.to)];
  // The charging sits at both ends of the series impedance, the from end's
  // behind the ratio; what the two ends take in beyond it is the loss.
  r.charging = b.b / 2.0 * (std::norm(vf) / (b.tap * b.tap) + std::norm(vt));
  // Charging feeds reactive power in, so it is added back: end flows of 0.05 and -0.06 with 0.03
  // of charging leave a reactive loss of 0.02.
  r.loss = flow.from + flow.to + Complex(0.0, r.charging);
  const grid::GridBus& from = grid.buses[static_cast<std::size_t>(b.from)];
  const grid::GridBus& to = grid.buses[static_cast<std::size_t>(b.to)];
  r.currentFrom = Kiloamperes(flow.from, vf, grid.baseMva, from.baseKv);
  r.currentTo = Kiloamperes(flow.to, vt, grid.baseMva, to.baseKv);
  return r;
}

}  // namespace

char KindLetter(grid::BusKind kind) {
  return kind == grid::BusKind::Swing ? 'S' : kind == grid::BusKind::Generator ? 'G' : 'L';
}

GridResults WorkOutResults(const Grid& grid, const flow::GridSolution& solution) {
  CheckSizes(grid, solution);
  GridResults out;
  CaseTotals& t = out.totals;
  out.buses.resize(grid.buses.size());
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    const grid::GridBus& bus = grid.buses[k];
    BusResult& r = out.buses[k];
    const Complex v = solution.v[k];
    r.type = KindLetter(solution.kind[k]);
    r.vm = std::abs(v);
    r.vaDeg = std::arg(v) * (180.0 / std::numbers::pi);
    r.load = Complex(bus.pd, bus.qd);
    // The shunt draws |V|^2 (gs - j bs), and the minus sign turns that into an injection: bs = 0.2
    // at 1.0 p.u. gives +0.2 reactive, while a positive gs gives negative real power.
    r.shunt = -std::norm(v) * Complex(bus.gs, -bus.bs);
    r.voltage = Against(r.vm, bus.vmin, bus.vmax, LimitMargin);
    t.load += r.load;
    t.shunt += r.shunt;
    if (r.voltage != Passed::None) ++t.busesOutside;
    if (std::isnan(r.vm)) continue;  // never the least or the greatest
    // The strict comparison keeps the first of equal buses, and the index stays -1 if no bus has a
    // usable |V|.
    if (t.lowest < 0 || r.vm < out.buses[static_cast<std::size_t>(t.lowest)].vm) {
      t.lowest = static_cast<int>(k);
    }
    if (t.highest < 0 || r.vm > out.buses[static_cast<std::size_t>(t.highest)].vm) {
      t.highest = static_cast<int>(k);
    }
  }

  out.generatorQ.assign(grid.generators.size(), Passed::None);
  for (std::size_t g = 0; g < grid.generators.size(); ++g) {
    const grid::GridGenerator& gen = grid.generators[g];
    // A skipped generator keeps Passed::None and adds to no bus or total.
    if (!gen.inService) continue;
    const flow::GeneratorResult& result = solution.generators[g];
    BusResult& bus = out.buses[static_cast<std::size_t>(gen.bus)];
    ++bus.generators;
    bus.generation += Complex(result.pg, result.qg);
    t.generation += Complex(result.pg, result.qg);
    ++t.generatorsInService;
    out.generatorQ[g] = Against(result.qg, gen.qmin, gen.qmax, LimitMargin);
    if (out.generatorQ[g] != Passed::None) ++t.generatorsOutside;
  }

  out.branches.reserve(grid.branches.size());
  for (std::size_t e = 0; e < grid.branches.size(); ++e) {
    const grid::GridBranch& b = grid.branches[e];
    out.branches.push_back(BranchOf(grid, b, solution.branches[e], solution.v));
    const BranchResult& r = out.branches.back();
    t.branchesInService += b.inService;
    t.transformers += b.transformer;
    t.rated += b.rateA > 0;
    t.overRating += r.overRating;
    t.loss += r.loss;
    t.charging += r.charging;
  }
  return out;
}

}  // namespace tevo::gridreport
