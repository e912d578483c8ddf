/*
 * Turns a solved case into three CSV texts: a shared table is built for buses, links and
 * generators, and each is printed with the run's id. One overload works out the results first.
 */
#include "gridreport/full_csv.h"

#include "gridreport/full_tables.h"
#include "gridreport/grid_results.h"
#include "report/csv_results.h"

namespace tevo::gridreport {

FullCsv FullCsvTexts(const grid::Grid& grid, const flow::GridSolution& solution,
                     std::string_view runId) {
  const GridResults results = WorkOutResults(grid, solution);
  return FullCsvTexts(SolvedCase{grid, solution, results}, runId);
}

FullCsv FullCsvTexts(const SolvedCase& source, std::string_view runId) {
  return {CsvText(FullBusTable(source), runId), CsvText(FullLinkTable(source), runId),
          CsvText(FullGeneratorTable(source), runId)};
}

}  // namespace tevo::gridreport
