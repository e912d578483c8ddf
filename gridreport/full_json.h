// The solved full case as one JSON document for scripts (CASE.JSON): the
// case, how the solution was reached, every bus, branch row and generator
// row, each real at full precision. The layout of the .PRN format's file,
// with the full model's keys.
#pragma once

#include <string>
#include <string_view>

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"
#include "gridreport/full_report.h"

namespace tevo::gridreport {

// The layout's version; a change of keys or meanings gives a new one.
inline constexpr std::string_view FullJsonFormatVersion = "full-1";

// The document's text (UTF-8, LF line ends). solution must be of grid
// (std::invalid_argument otherwise).
std::string FullJsonText(const grid::Grid& grid, const flow::GridSolution& solution,
                         const FullReportHeading& heading);
// The same of results already worked out.
std::string FullJsonText(const SolvedCase& solved, const FullReportHeading& heading);

}  // namespace tevo::gridreport
