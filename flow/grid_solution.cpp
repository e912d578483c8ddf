/*
 * Solves a grid's load flow by repeated Newton solves, fixing generators that pass their reactive
 * limits between rounds. Each round builds the scheduled powers from the generators' current
 * outputs, solves for the voltages, shares the resulting injections among the generators and looks
 * for violations. The bus kinds are a working copy, so a bus can turn into a load bus and hand the
 * swing on while the grid stays as given. Injections and branch flows come from the final
 * voltages, so ComputeResults has to follow SolveFlow.
 */
#include "flow/grid_solution.h"

#include <cmath>
#include <cstddef>
#include <deque>

#include "flow/generator_outputs.h"
#include "grid/admittance_matrix.h"
#include "grid/branch_model.h"

namespace tevo::flow {

namespace {

using grid::BusKind;
using grid::Grid;

// A generator's Q counts as past its limit beyond this many MVA, so that a
// generator the solve left exactly at its limit does not flip back and forth.
constexpr double LimitSlackMva = 5e-6;

}  // namespace

std::vector<Complex> StartVoltages(const Grid& grid, bool flat) {
  std::vector<Complex> v(grid.buses.size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    const grid::GridBus& bus = grid.buses[k];
    // Generator and swing buses start at their set magnitude vg, flat or not; a flat start puts
    // only load buses at 1.0. A swing bus keeps its file angle in either case.
    const double vm = bus.kind == BusKind::Load ? (flat ? 1.0 : bus.vm) : bus.vg;
    const double va = flat && bus.kind != BusKind::Swing ? 0.0 : bus.va;
    v[k] = std::polar(vm, va);
  }
  return v;
}

namespace {

// Net power into the network at each bus: a load of 0.5 with an in-service generator at 0.8 gives
// 0.3.
std::vector<Complex> Schedule(const Grid& grid, const std::vector<GeneratorResult>& generators) {
  std::vector<Complex> s(grid.buses.size());
  for (std::size_t k = 0; k < s.size(); ++k) s[k] = Complex(-grid.buses[k].pd, -grid.buses[k].qd);
  for (std::size_t g = 0; g < generators.size(); ++g) {
    const grid::GridGenerator& gen = grid.generators[g];
    if (gen.inService) s[static_cast<std::size_t>(gen.bus)] += Complex(generators[g].pg, generators[g].qg);
  }
  return s;
}

std::vector<Complex> Injections(const grid::AdmittanceMatrix& y, const std::vector<Complex>& v) {
  std::vector<Complex> current(v.size());
  grid::MultiplyAdmittance(y, v, current);
  std::vector<Complex> s(v.size());
  for (std::size_t k = 0; k < v.size(); ++k) s[k] = v[k] * std::conj(current[k]);
  return s;
}

// The buses of the island of bus start, joined by the admittance pattern.
std::vector<bool> IslandOf(const grid::AdmittanceMatrix& y, int start) {
  std::vector<bool> in(static_cast<std::size_t>(y.size), false);
  std::deque<int> queue{start};
  in[static_cast<std::size_t>(start)] = true;
  while (!queue.empty()) {
    const std::size_t k = static_cast<std::size_t>(queue.front());
    queue.pop_front();
    for (int e = y.columnStart[k]; e < y.columnStart[k + 1]; ++e) {
      const int i = y.row[static_cast<std::size_t>(e)];
      if (!in[static_cast<std::size_t>(i)]) {
        // Marked when queued, not when taken out, so that a bus with several neighbours enters the
        // queue once.
        in[static_cast<std::size_t>(i)] = true;
        queue.push_back(i);
      }
    }
  }
  return in;
}

struct Violation {
  std::size_t generator;
  LimitSide side;
};

// The generators in service at generator or swing buses, and those of them
// whose Q lies outside their limits.
std::vector<Violation> FindViolations(const Grid& grid, const std::vector<BusKind>& kind,
                                      const std::vector<bool>& fixed,
                                      const std::vector<GeneratorResult>& generators,
                                      std::size_t& remaining) {
  // Outputs and limits are per unit: at a base of 100 MVA the slack is 5e-8.
  const double slack = LimitSlackMva / grid.baseMva;
  std::vector<Violation> found;
  remaining = 0;
  for (std::size_t g = 0; g < grid.generators.size(); ++g) {
    const grid::GridGenerator& gen = grid.generators[g];
    if (!gen.inService || fixed[g] || kind[static_cast<std::size_t>(gen.bus)] == BusKind::Load) continue;
    // Counted before the limit test, so violators are included and the caller can compare the two
    // counts.
    ++remaining;
    if (generators[g].qg > gen.qmax + slack) found.push_back({g, LimitSide::Max});
    else if (generators[g].qg < gen.qmin - slack) found.push_back({g, LimitSide::Min});
  }
  return found;
}

void ComputeBranchFlows(const Grid& grid, const std::vector<Complex>& v,
                        std::vector<BranchFlow>& flows) {
  flows.assign(grid.branches.size(), BranchFlow{});
  for (std::size_t e = 0; e < grid.branches.size(); ++e) {
    const grid::GridBranch& b = grid.branches[e];
    if (!b.inService) continue;
    const grid::BranchAdmittance a = grid::PiModel(b);
    const Complex vf = v[static_cast<std::size_t>(b.from)];
    const Complex vt = v[static_cast<std::size_t>(b.to)];
    // Both ends count power entering the branch, so from + to is what the branch itself takes up.
    flows[e].from = vf * std::conj(a.ff * vf + a.ft * vt);
    flows[e].to = vt * std::conj(a.tf * vf + a.tt * vt);
  }
}

}  // namespace

GridSolution SolveFlow(const Grid& grid, const grid::AdmittanceMatrix& ybus, std::vector<Complex> v,
                       const GridFlowOptions& options, FlowObserver* observer) {
  GridSolution solution;
  const std::size_t n = grid.buses.size();
  std::vector<BusKind> kind(n);
  for (std::size_t k = 0; k < n; ++k) kind[k] = grid.buses[k].kind;
  solution.generators.resize(grid.generators.size());
  for (std::size_t g = 0; g < grid.generators.size(); ++g) {
    if (!grid.generators[g].inService) continue;
    solution.generators[g].pg = grid.generators[g].pg;
    solution.generators[g].qg = grid.generators[g].qg;
  }
  std::vector<bool> fixed(grid.generators.size(), false);

  // The rounds come to an end because each further one fixes at least one generator, and
  // FindViolations passes over fixed ones.
  for (;;) {
    const std::vector<Complex> sbus = Schedule(grid, solution.generators);
    const FlowProblem problem{ybus, sbus, kind};
    std::shared_ptr<const NewtonSystem> kept;
    // A prepared system serves only the bus kinds it fits, and the kinds change as limits are met.
    // A fetched one is held by kept through this round's solve; with neither, SolveNewton runs
    // without one.
    const NewtonSystem* system = options.system;
    if ((system == nullptr || !system->Fits(kind)) && options.systems != nullptr) {
      kept = options.systems->For(ybus, kind);
      system = kept.get();
    }
    const FlowStatus status = system != nullptr && system->Fits(kind)
                                  ? SolveNewton(problem, *system, v, options.settings, observer)
                                  : SolveNewton(problem, v, options.settings, observer);
    solution.newtonSteps += status.iterations;
    solution.factorisations += status.factorisations;
    solution.mismatch = status.mismatch;
    solution.history.insert(solution.history.end(), status.history.begin(), status.history.end());
    solution.converged = status.Converged();
    // Left before sharing, so after a failed solve the generators keep the outputs it was
    // scheduled with.
    if (!solution.converged) break;
    ShareGeneratorOutputs(grid, Injections(ybus, v), kind, fixed, solution.generators);
    if (!options.qLimits) break;

    std::size_t remaining = 0;
    const std::vector<Violation> violations =
        FindViolations(grid, kind, fixed, solution.generators, remaining);
    if (violations.empty()) break;
    bool oneSide = true;
    for (const Violation& found : violations) oneSide = oneSide && found.side == violations[0].side;
    // With every remaining generator past the same side, fixing them all would leave none to make
    // up the difference. Three remaining and three above qmax stop here; two of three go on to
    // another round.
    if (violations.size() == remaining && oneSide) {
      solution.converged = false;
      solution.limitsInfeasible = true;
      break;
    }
    for (const Violation& found : violations) {
      const grid::GridGenerator& gen = grid.generators[found.generator];
      GeneratorResult& result = solution.generators[found.generator];
      result.qg = found.side == LimitSide::Max ? gen.qmax : gen.qmin;
      result.atLimit = found.side;
      fixed[found.generator] = true;
      const std::size_t b = static_cast<std::size_t>(gen.bus);
      // kind changes within this loop: a bus given the swing here may come later in the list and
      // then hands it on, while a second violator at the same bus finds a load bus already and
      // moves nothing.
      if (kind[b] == BusKind::Swing) {
        // The island's first remaining generator bus takes the swing over.
        const std::vector<bool> island = IslandOf(ybus, gen.bus);
        for (std::size_t k = 0; k < n; ++k) {
          if (island[k] && k != b && kind[k] == BusKind::Generator) {
            kind[k] = BusKind::Swing;
            break;
          }
        }
      }
      // The next solve holds this bus's P and Q and frees its voltage. Schedule picks up the limit
      // just stored in qg and, for a former swing bus, the P it was last given.
      kind[b] = BusKind::Load;
    }
    ++solution.limitRounds;
    if (observer != nullptr) observer->LimitRound(solution.limitRounds, static_cast<int>(violations.size()));
  }

  solution.v = std::move(v);
  solution.kind = std::move(kind);
  return solution;
}

void ComputeResults(const Grid& grid, const grid::AdmittanceMatrix& ybus, GridSolution& solution) {
  // Where the swing moved, the island's angles turn back so that the
  // original swing bus keeps the file's angle.
  std::vector<Complex>& v = solution.v;
  const std::size_t n = v.size();
  for (std::size_t s = 0; s < n; ++s) {
    if (grid.buses[s].kind != BusKind::Swing || solution.kind[s] == BusKind::Swing) continue;
    // With a file angle of 0 and a solved one of -0.05, the whole island turns by +0.05. A common
    // turn leaves the powers as they were, since V conj(I) depends only on angle differences.
    const Complex turn = std::polar(1.0, grid.buses[s].va - std::arg(v[s]));
    const std::vector<bool> island = IslandOf(ybus, static_cast<int>(s));
    for (std::size_t k = 0; k < n; ++k) {
      if (island[k]) v[k] *= turn;
    }
  }
  solution.injection = Injections(ybus, v);
  ComputeBranchFlows(grid, v, solution.branches);
}

GridSolution SolveGrid(const Grid& grid, const GridFlowOptions& options, FlowObserver* observer) {
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  GridSolution solution =
      SolveFlow(grid, ybus, StartVoltages(grid, options.flatStart), options, observer);
  ComputeResults(grid, ybus, solution);
  return solution;
}

}  // namespace tevo::flow
