// Each generator's P and Q from a solved bus's injection: the bus's Q (and a
// swing bus's P) shared among its in-service generators as the field's tools
// share it, so that results compare row by row.
#pragma once

#include <span>
#include <vector>

#include "flow/grid_solution.h"
#include "grid/grid.h"

namespace tevo::flow {

// Sets pg and qg of every generator in service at a generator or swing bus
// (kind as solved) from the bus injections; a swing bus's first generator
// takes the bus's P less the others'. Generators listed in fixed keep their
// values; those at load buses keep their scheduled output.
void ShareGeneratorOutputs(const grid::Grid& grid, std::span<const Complex> injection,
                           std::span<const grid::BusKind> kind, const std::vector<bool>& fixed,
                           std::vector<GeneratorResult>& generators);

}  // namespace tevo::flow
