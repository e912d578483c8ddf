/*
 * Derives the report values from V; the losses and bus currents read the injections, so those come
 * first.
 */
#include "solver/large_results.h"

#include "solver/results_steps.h"

namespace tevo {

void ComputeResults(LargeNetwork& net, const SparseTerms& terms, RectangularVoltages& v) {
  PolarVoltages(net);
  ComputeInjections(net, terms, v);
  SwingInjection(net, SparseRow{terms});
  LossesFlowsAndCurrents(net);
}

}  // namespace tevo
