// The Newton Jacobian of the present polar voltages, in the layout of
// solver/newton_system.h.
#pragma once

#include "network/network.h"
#include "solver/newton_system.h"
#include "solver/admittance_pattern.h"

namespace tevo {

// Fills the leading NumEq x NumEq block of net.Jacobian. The trigonometric
// tables are exact where an admittance reads them (the pattern must be that
// of Ybus); of the other pairs they keep only the signs that the zero terms
// take from them.
void BuildJacobian(Network& net);
void BuildJacobian(Network& net, const AdmittancePattern& pattern);

}  // namespace tevo
