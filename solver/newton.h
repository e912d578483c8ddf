// The polar Newton-Raphson iteration with its line search.
#pragma once

#include "network/network.h"
#include "platform/console.h"

namespace tevo {

// Solves from V until the mismatch norm is at most Tol, stops falling, or
// MaxIter steps are reached; shows "Newton Step n" at one place on the screen.
// Writes the final voltages into V and ends with ComputeResults. Returns the
// steps made (the last n shown), which NewtonIter no longer holds when a
// stall has set it to MaxIter.
int NewtonRaphson(Network& net, Console& console, double Tol, int MaxIter);

}  // namespace tevo
