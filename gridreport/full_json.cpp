/*
 * Writes a solved case as one JSON document: short members on the format, run, case and solution,
 * then the bus, link and generator tables. The overload taking a grid works out the results and
 * hands them to the other, which does all the writing through a single JsonDocument.
 */
#include "gridreport/full_json.h"

#include <vector>

#include "gridreport/full_tables.h"
#include "gridreport/grid_results.h"
#include "report/json_layout.h"
#include "report/utf8_text.h"

namespace tevo::gridreport {

std::string FullJsonText(const grid::Grid& grid, const flow::GridSolution& solution,
                         const FullReportHeading& heading) {
  const GridResults results = WorkOutResults(grid, solution);
  return FullJsonText(SolvedCase{grid, solution, results}, heading);
}

std::string FullJsonText(const SolvedCase& source, const FullReportHeading& heading) {
  const grid::Grid& grid = source.grid;
  const flow::GridSolution& solution = source.solution;
  std::vector<std::string> options;
  for (const std::string& option : heading.options) options.push_back(Utf8Text(option));
  std::vector<long long> swings;
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    // Read from the solution, not from the grid's own kinds, so these are the swing buses as
    // solved; k is the position in both lists.
    if (solution.kind[k] == grid::BusKind::Swing) swings.push_back(grid.buses[k].number);
  }

  JsonDocument document;
  document.Member("format", FullJsonFormatVersion);
  document.Member("program", Utf8Text(heading.program));
  document.Member("run", {{"time", RunTimeText(heading.stamp.time)}, {"id", heading.stamp.id}});
  // bus_count leaves the isolated buses out: a case file of 10 buses with 2 isolated gives 8 here
  // and 2 in isolated_bus_count.
  document.Member("case", {{"input", Utf8Text(heading.input)},
                           {"name", Utf8Text(CaseName(heading.input))},
                           {"base_mva", grid.baseMva},
                           {"bus_count", grid.buses.size()},
                           {"link_count", grid.branches.size()},
                           {"generator_count", grid.generators.size()},
                           {"isolated_bus_count", grid.isolatedBuses}});
  // Written for an unconverged solve too, so a script has to check converged before it uses the
  // rows that follow.
  document.Member("solution", {{"converged", solution.converged},
                               {"options", options},
                               {"newton_steps", solution.newtonSteps},
                               {"limit_rounds", solution.limitRounds},
                               {"limits_infeasible", solution.limitsInfeasible},
                               {"mismatch", solution.mismatch},
                               {"swing_buses", swings},
                               {"history", solution.history}});
  document.Rows("buses", FullBusTable(source));
  document.Rows("links", FullLinkTable(source));
  document.Rows("generators", FullGeneratorTable(source));
  return document.Finish();
}

}  // namespace tevo::gridreport
