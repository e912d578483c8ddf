// The Newton Jacobian of the present polar voltages: magnitude columns first,
// real-power rows first.
#pragma once

#include "network/network.h"

namespace tevo {

// Number of equations of the Newton system, 2 (NBus - 1) - NumGen.
int NumEquations(const Network& net);

// Fills the leading NumEq x NumEq block of net.Jacobian.
void BuildJacobian(Network& net);

}  // namespace tevo
