// The report of a full case (CASE.SOL), for people who read the field's
// load-flow reports: a heading, a summary (the solution, the counts, the
// totals, the extremes of |V| and the limits passed), then bus, branch and
// generator data and the limit violations, all in the file's own bus and
// branch numbers. A layout of its own, apart from the .PRN format's: UTF-8
// text with LF line ends, columns as wide as the case's widest value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"
#include "report/program_version.h"
#include "report/run_stamp.h"

namespace tevo::gridreport {

// What the report's heading says of the run.
struct FullReportHeading {
  std::string program = std::string(ProgramVersion);
  std::string input;                 // the file read, as opened
  std::string time;                  // when the run was made, as the caller writes it
  std::vector<std::string> options;  // the options that changed the solve ("--q-limits")
  RunStamp stamp;                    // the run's, carried by every result file
};

// The case's name: the input's file name without its extension.
std::string CaseName(std::string_view input);

// The whole report. solution must be of grid (std::invalid_argument
// otherwise); a solution that did not converge is reported as its last
// iterate, under a warning.
std::string FullReportText(const grid::Grid& grid, const flow::GridSolution& solution,
                           const FullReportHeading& heading);
// The same of results already worked out, which the other result files
// share.
std::string FullReportText(const SolvedCase& solved, const FullReportHeading& heading);

}  // namespace tevo::gridreport
