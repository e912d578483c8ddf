// The polar Newton-Raphson iteration of a large case: the program's own
// iteration and line search, on the sparse Newton matrix and its KLU factors.
#pragma once

#include "network/large_network.h"
#include "platform/console.h"

namespace tevo {

// As NewtonRaphson of the fixed tables (the same iteration, line search,
// limits and messages); ends with ComputeResults and returns the steps made.
int NewtonRaphson(LargeNetwork& net, Console& console, double Tol, int MaxIter);

}  // namespace tevo
