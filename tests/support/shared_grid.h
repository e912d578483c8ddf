// The grid of one of the standard case files kept in tests/data/full, read
// and built as the program does.
#pragma once

#include <string>

#include "grid/grid.h"

namespace tevo::testing {

// name without its ".m", such as "case118".
grid::Grid SharedGrid(const std::string& name);

}  // namespace tevo::testing
