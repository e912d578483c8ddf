#include "flow/newton_flow.h"

namespace tevo::flow {

FlowStatus SolveNewton(const FlowProblem&, std::vector<Complex>&, const FlowSettings&, FlowObserver*) {
  return {};  // the solve comes in the next commit
}

}  // namespace tevo::flow
