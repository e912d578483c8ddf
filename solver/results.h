// What the report prints besides the input, derived from the bus voltages V:
// polar voltages, injections, the swing injection, losses, link flows and bus
// currents.
#pragma once

#include "network/network.h"
#include "solver/admittance_pattern.h"

namespace tevo {

// The pattern, where given, must be that of Ybus; the solvers pass the one
// they already hold.
void ComputeResults(Network& net);
void ComputeResults(Network& net, const AdmittancePattern& pattern);

}  // namespace tevo
