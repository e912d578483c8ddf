// The tables of a solved full case as CSV for spreadsheets: buses, branches
// (CASE-LINKS.CSV) and generators, RFC 4180 as the .PRN format's files (a
// header row of the JSON's keys, CR LF line ends, reals at full precision,
// names guarded against a spreadsheet's formulas), each row ending with the
// run's id as the .PRN case's files do.
#pragma once

#include <string>

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"

namespace tevo::gridreport {

struct FullCsv {
  std::string buses;       // CASE-BUSES.CSV
  std::string links;       // CASE-LINKS.CSV
  std::string generators;  // CASE-GENERATORS.CSV
};

// solution must be of grid (std::invalid_argument otherwise).
FullCsv FullCsvTexts(const grid::Grid& grid, const flow::GridSolution& solution,
                     std::string_view runId);
// The same of results already worked out.
FullCsv FullCsvTexts(const SolvedCase& solved, std::string_view runId);

}  // namespace tevo::gridreport
