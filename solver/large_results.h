// What the report prints besides the input, for a large case: as
// ComputeResults of the fixed tables, over the nonzero admittances.
#pragma once

#include "network/large_network.h"
#include "solver/sparse_terms.h"

namespace tevo {

void ComputeResults(LargeNetwork& net, const SparseTerms& terms, RectangularVoltages& v);

}  // namespace tevo
