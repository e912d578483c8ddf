/*
 * Prints a solved case as plain text: a line with the program and input, then one line for each
 * bus in the grid's order, its voltage read from the solution at the same position.
 */
#include "gridreport/full_results.h"
#include <cmath>
#include <cstdio>
namespace tevo::gridreport {
std::string FullReportText(const grid::Grid& g, const flow::GridSolution& s, const FullReportHeading& h) {
  std::string t = h.program + " " + h.input + "\n";
  char line[200];
  for (std::size_t k = 0; k < g.buses.size(); ++k) {
    // std::arg gives radians, so the factor turns them into degrees: half of pi prints as
    // 90.000000.
    std::snprintf(line, sizeof line, "%8lld %10.6f %12.6f\n", g.buses[k].number, std::abs(s.v[k]), std::arg(s.v[k]) * 180 / 3.141592653589793);
    t += line;
  }
  return t;
}
std::string FullJsonText(const grid::Grid& g, const flow::GridSolution& s, const FullReportHeading& h) { return FullReportText(g, s, h); }
std::string FullBusesCsv(const grid::Grid&, const flow::GridSolution&) { return ""; }
std::string FullBranchesCsv(const grid::Grid&, const flow::GridSolution&) { return ""; }
std::string FullGeneratorsCsv(const grid::Grid&, const flow::GridSolution&) { return ""; }
std::string FullSvgText(const grid::Grid&, const flow::GridSolution&, const FullReportHeading&) { return ""; }
}
