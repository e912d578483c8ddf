/*
 * Fills the report values from V, polar voltages and injections before the losses and currents
 * that use them.
 */
#include "solver/results.h"

#include "solver/dense_row.h"
#include "solver/injections.h"
#include "solver/results_steps.h"

namespace tevo {

// For callers holding no pattern: it is searched anew.
void ComputeResults(Network& net) { ComputeResults(net, FindAdmittancePattern(net)); }

void ComputeResults(Network& net, const AdmittancePattern& pattern) {
  PolarVoltages(net);
  ComputeInjections(net, pattern);
  SwingInjection(net, FullRow(net));
  LossesFlowsAndCurrents(net);
}

}  // namespace tevo
