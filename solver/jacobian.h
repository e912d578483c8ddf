// The Newton Jacobian of the present polar voltages, in the layout of
// solver/newton_system.h.
#pragma once

#include "network/network.h"
#include "solver/newton_system.h"
#include "solver/admittance_pattern.h"

namespace tevo {

// Fills the leading NumEq x NumEq block of net.Jacobian with the derivative
// formulas summed over full rows, but for the signs of some zeros (see
// jacobian.cpp for why those cannot reach a result). The pattern must be that
// of Ybus. Where it takes the full rows, it also fills CosTable and SinTable.
void BuildJacobian(Network& net);
void BuildJacobian(Network& net, const AdmittancePattern& pattern);

}  // namespace tevo
