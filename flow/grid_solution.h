// The load flow of a whole grid: the start, the Newton solve, the outer loop
// of reactive limits, and the results every report reads: bus voltages and
// injections, each generator's output, each branch's flows.
#pragma once

#include <vector>

#include "flow/newton_flow.h"
#include "grid/grid.h"

namespace tevo::flow {

struct GridFlowOptions {
  bool flatStart = false;  // load buses at 1∠0 instead of the file's voltages
  bool qLimits = false;    // enforce the generators' reactive limits
  FlowSettings settings;
  // A system analysed beforehand for the admittance pattern, used by each
  // solve whose bus kinds it fits (the others analyse their own, or take
  // them from systems where given).
  const NewtonSystem* system = nullptr;
  NewtonSystems* systems = nullptr;  // kept by the caller across solves
};

enum class LimitSide { None, Min, Max };

struct GeneratorResult {
  double pg = 0, qg = 0;  // per unit; zero out of service
  LimitSide atLimit = LimitSide::None;
};

struct BranchFlow {
  Complex from, to;  // power into the branch at each end, per unit; zero out of service
};

struct GridSolution {
  bool converged = false;
  bool limitsInfeasible = false;  // every remaining generator passed a limit on one side
  int newtonSteps = 0;            // over every solve
  int factorisations = 0;
  int limitRounds = 0;            // re-solves after fixing generators at limits
  double mismatch = 0;            // the largest mismatch of the last solve
  std::vector<double> history;    // of every solve, in order
  std::vector<Complex> v;          // per bus
  std::vector<Complex> injection;  // V conj(Ybus V): generation less load
  std::vector<grid::BusKind> kind; // as solved at the end
  std::vector<GeneratorResult> generators;  // per row of the generator table
  std::vector<BranchFlow> branches;         // per row of the branch table
};

// The three steps of a load flow, as the driver shows them:
// the start voltages: the file's (generator and swing buses at their set
// points), or flat (load buses at 1∠0, generator buses at their set points
// and angle 0, swing buses at their set points and the file's angle);
std::vector<Complex> StartVoltages(const grid::Grid& grid, bool flatStart);
// the Newton solve from v, with the outer loop of reactive limits where
// asked: the voltages, the bus kinds, the generators' outputs and the
// convergence;
GridSolution SolveFlow(const grid::Grid& grid, const grid::AdmittanceMatrix& ybus,
                       std::vector<Complex> v, const GridFlowOptions& options,
                       FlowObserver* observer = nullptr);
// the results: the angles turned back where the swing moved, the bus
// injections and the branch flows.
void ComputeResults(const grid::Grid& grid, const grid::AdmittanceMatrix& ybus,
                    GridSolution& solution);

// All three, on the grid's own admittance matrix.
GridSolution SolveGrid(const grid::Grid& grid, const GridFlowOptions& options,
                       FlowObserver* observer = nullptr);

}  // namespace tevo::flow
