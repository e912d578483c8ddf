// What the report prints besides the input, derived from the bus voltages V:
// polar voltages, injections, the swing injection, losses, link flows and bus
// currents.
#pragma once

#include "network/network.h"

namespace tevo {

void ComputeResults(Network& net);

}  // namespace tevo
