// PROVISIONAL (local only): stands in for the full report until it lands.
#pragma once
#include <string>
#include "flow/grid_solution.h"
#include "grid/grid.h"
namespace tevo::gridreport {
// Declares the texts made from a solved grid: each function takes the grid and its solution and
// returns one string. Some also take this heading, whose strings start empty and whose two
// switches start false.
struct FullReportHeading {
  std::string program, input, time;
  bool flatStart = false, qLimits = false;
};
std::string FullReportText(const grid::Grid&, const flow::GridSolution&, const FullReportHeading&);
std::string FullJsonText(const grid::Grid&, const flow::GridSolution&, const FullReportHeading&);
std::string FullBusesCsv(const grid::Grid&, const flow::GridSolution&);
std::string FullBranchesCsv(const grid::Grid&, const flow::GridSolution&);
std::string FullGeneratorsCsv(const grid::Grid&, const flow::GridSolution&);
std::string FullSvgText(const grid::Grid&, const flow::GridSolution&, const FullReportHeading&);
}
