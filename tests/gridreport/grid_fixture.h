// Hand-made grids with solutions set by hand for the tests of the full
// case's reports. The small one is worked out in grid_fixture.cpp: three
// buses, a line loaded over its rating, a transformer with a tap and a shift,
// an out-of-service branch, two generators at the swing bus (one past its
// Qmax), one fixed at its Qmax, one out of service, and a bus below VMIN.
#pragma once

#include <string>

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/full_report.h"

namespace tevo::testing {

struct GridCase {
  grid::Grid grid;
  flow::GridSolution solution;
};

GridCase SmallGridCase();

// The small case with every value of the solution and the grid pushed to
// extremes (1e300, 1e-300, NaN, infinities), bus and row numbers of 15
// digits and long names with blanks, digits, UTF-8, code page 437 bytes
// and control characters.
GridCase HugeGridCase();

// A case of `buses` buses in a chain with a branch per bus, every third
// branch unrated, voltages spread around 1 p.u.: values set, not solved.
GridCase ChainGridCase(int buses);

// The heading of the tests' runs.
gridreport::FullReportHeading TestHeading();

}  // namespace tevo::testing
