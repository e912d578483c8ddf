// What the reports of a full case show beyond the solution itself, worked
// out once for all of them: each bus's generation, load and shunt, each
// branch's losses, currents and loading, which limits are passed, and the
// case's totals and extremes. Per unit and radians, as the grid.
#pragma once

#include <vector>

#include "flow/grid_solution.h"
#include "grid/grid.h"

namespace tevo::gridreport {

using grid::Complex;

// A value counts as past its limit beyond this margin (per unit, or a
// fraction of the rating), so that one the solve holds at its limit does not.
inline constexpr double LimitMargin = 1e-6;

enum class Passed { None, Below, Above };

struct BusResult {
  char type = 'L';  // as solved: 'S', 'G' or 'L'
  double vm = 0;
  double vaDeg = 0;    // absolute, in (-180, 180]
  int generators = 0;  // in service at the bus
  Complex generation;  // their output
  Complex load;
  Complex shunt;                  // the power the shunt injects at the bus's |V|
  Passed voltage = Passed::None;  // against VMIN..VMAX
};

struct BranchResult {
  Complex from, to;        // the power into the branch at each end
  Complex loss;            // in the series impedance, |I|^2 Z
  double charging = 0;     // the reactive power the line charging injects
  double currentFrom = 0;  // kA at each end; NaN where that bus has no base kV
  double currentTo = 0;
  double loading = 0;  // % of RATE_A by the larger |S| of the two ends; NaN unrated
  bool overRating = false;
};

struct CaseTotals {
  Complex generation, load, shunt, loss;
  double charging = 0;
  int lowest = -1, highest = -1;  // the buses of the least and greatest |V|
  int busesOutside = 0;           // of VMIN..VMAX
  int generatorsInService = 0;
  int branchesInService = 0;
  int transformers = 0;  // in the file, in service or not
  int rated = 0;         // branches with a RATE_A
  int overRating = 0;
  int generatorsOutside = 0;  // of QMIN..QMAX, in service
};

struct GridResults {
  std::vector<BusResult> buses;
  std::vector<BranchResult> branches;
  std::vector<Passed> generatorQ;  // per generator row, against QMIN..QMAX
  CaseTotals totals;
};

// A solved case and what the reports work out of it, which every writer
// reads; all three must outlive what is made of it.
struct SolvedCase {
  const grid::Grid& grid;
  const flow::GridSolution& solution;
  const GridResults& results;
};

// solution must be of grid (one entry per bus, branch and generator row);
// std::invalid_argument otherwise.
GridResults WorkOutResults(const grid::Grid& grid, const flow::GridSolution& solution);

// The file's type letter of a kind.
char KindLetter(grid::BusKind kind);

}  // namespace tevo::gridreport
