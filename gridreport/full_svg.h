// A picture of a solved full case (CASE.SVG), drawn as the .PRN format's
// picture is: |V| of every bus against its own VMIN and VMAX, the loading of
// every branch against its RATE_A, and the largest mismatch of every Newton
// iterate on a log scale. Plain SVG 1.1: no script, no external font or file.
#pragma once

#include <string>

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"
#include "gridreport/full_report.h"

namespace tevo::gridreport {

// Every bus bar is a rect of class "bus-bar" with a line of class
// "limit-mark" at its VMIN and at its VMAX; every branch in service with a
// RATE_A a rect of class "link-bar", one without a grey rect of class
// "link-unrated". Beyond a bus or branch per pixel column, the columns are
// rects of class "bus-range" and "link-range" instead (with the strictest
// limits of their buses), and only the swing buses keep their bars. solution
// must be of grid (std::invalid_argument otherwise).
std::string FullSvgText(const grid::Grid& grid, const flow::GridSolution& solution,
                        const FullReportHeading& heading);
// The same of results already worked out.
std::string FullSvgText(const SolvedCase& solved, const FullReportHeading& heading);

}  // namespace tevo::gridreport
