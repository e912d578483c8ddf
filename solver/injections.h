// Power injections of the present polar voltages, through the tabulated
// cosines and sines of the bus angle differences.
#pragma once

#include "network/network.h"

namespace tevo {

// CosTable and SinTable of the angle differences, by solution positions.
void BuildTrigTables(Network& net);

// Pcalc and Qcalc of every bus from Vmag, Vang and Ybus.
void ComputeInjections(Network& net);

}  // namespace tevo
