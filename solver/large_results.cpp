#include "solver/large_results.h"

#include "solver/results_steps.h"

namespace tevo {

void ComputeResults(LargeNetwork& net, const SparseTerms& terms, AngleFunctions& trig) {
  PolarVoltages(net);
  ComputeInjections(net, terms, trig);
  SwingInjection(net, SparseRow{terms});
  LossesFlowsAndCurrents(net);
}

}  // namespace tevo
