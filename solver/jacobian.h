// The Newton Jacobian of the present polar voltages: magnitude columns first,
// real-power rows first.
#pragma once

#include "network/network.h"
#include "solver/ybus_pattern.h"

namespace tevo {

// Number of equations of the Newton system, 2 (NBus - 1) - NumGen.
int NumEquations(const Network& net);

// Fills the leading NumEq x NumEq block of net.Jacobian. The trigonometric
// tables are exact where an admittance reads them (the pattern must be that
// of Ybus); of the other pairs they keep only the signs that the zero terms
// take from them.
void BuildJacobian(Network& net);
void BuildJacobian(Network& net, const YbusPattern& pattern);

}  // namespace tevo
