// Prints the solved |V| and angle of every bus of a case file, at full
// precision, one bus a line: the record that compares two builds of the
// full model (bench/compare_builds.sh).
//   full_voltages FILE [flat|qlim]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "casefile/case_format.h"
#include "flow/grid_solution.h"
#include "grid/build_grid.h"

int main(int argc, char** argv) {
  using namespace tevo;
  if (argc < 2) {
    std::fprintf(stderr, "usage: full_voltages FILE [flat|qlim]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const grid::Grid grid = grid::BuildGrid(casefile::ReadCase(text.str(), argv[1]));
  flow::GridFlowOptions options;
  const std::string run = argc > 2 ? argv[2] : "";
  options.flatStart = run == "flat";
  options.qLimits = run == "qlim";
  const flow::GridSolution solution = flow::SolveGrid(grid, options);
  std::printf("converged %d steps %d\n", solution.converged ? 1 : 0, solution.newtonSteps);
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    std::printf("%lld %.17g %.17g\n", grid.buses[k].number, std::abs(solution.v[k]),
                std::arg(solution.v[k]));
  }
  return 0;
}
