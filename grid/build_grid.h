// The grid model of a case file: the file's rows in per unit and radians,
// the bus kinds as solved, the swing buses chosen and the islands checked.
#pragma once

#include "casefile/source_case.h"
#include "grid/grid.h"

namespace tevo::grid {

// Builds the Grid of a case. A network the full model cannot solve (a branch
// in service without impedance, an island without a swing bus, no generator
// at all) is a casefile::CaseFileError naming the file and the line.
Grid BuildGrid(const casefile::SourceCase& source);

}  // namespace tevo::grid
