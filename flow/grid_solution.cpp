#include "flow/grid_solution.h"

namespace tevo::flow {

GridSolution SolveGrid(const grid::Grid&, const GridFlowOptions&, FlowObserver*) {
  return {};  // the solve comes in the next commit
}

}  // namespace tevo::flow
