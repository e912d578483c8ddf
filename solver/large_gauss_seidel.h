// The Gauss-Seidel start of a large case, over the nonzero admittances.
#pragma once

#include "network/large_network.h"
#include "platform/console.h"

namespace tevo {

// As GaussSeidelStart of the fixed tables: the same sweeps, dots, relaxation
// and limit; ends with ComputeResults.
void GaussSeidelStart(LargeNetwork& net, Console& console, double Tol, int MaxIter);

}  // namespace tevo
