// The Gauss-Seidel starting solution on the complex bus voltages.
#pragma once

#include "network/network.h"
#include "platform/console.h"

namespace tevo {

// Sweeps until the voltage change is at most Tol or stops shrinking, one "."
// per sweep on the console; more than MaxIter sweeps end the run with
// "Gauss Solution requires too many iterations.". Ends with ComputeResults.
void GaussSeidelStart(Network& net, Console& console, double Tol, int MaxIter);

// One relaxed update of the bus at solution position p.
void UpdateGenBus(Network& net, int p, double alpha);
void UpdateLoadBus(Network& net, int p, double alpha);

// The next relaxation factor of a random sweep, in [0, 1).
double NextRandom(Network& net);

}  // namespace tevo
