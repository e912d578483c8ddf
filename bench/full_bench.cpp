// The stages of a full case, on the standard cases of tests/data/full: the
// reading of the file, the grid model, the admittance matrix, the Newton
// solve from the file's voltages (and from flat, and with reactive limits),
// the results. Run with --benchmark_filter=NAME to pick a case.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>
#include <sstream>
#include <string>

#include "casefile/case_format.h"
#include "flow/grid_solution.h"
#include "grid/admittance_matrix.h"
#include "grid/build_grid.h"

namespace {

using namespace tevo;

// A case of tests/data/full, or any case file named by TEVO_BENCH_EXTRA
// (a synthetic case of bench/generate_full_case.py, say).
std::string CaseText(const std::string& name) {
  const bool path = name.find('/') != std::string::npos;
  std::ifstream in(path ? name : std::string(TEVO_BENCH_FULL) + "/" + name + ".m", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* const Cases[] = {"case118", "case300", "case1354pegase", "case_ACTIVSg2000"};

void Read(benchmark::State& state, const std::string& name) {
  const std::string text = CaseText(name);
  for (auto _ : state) benchmark::DoNotOptimize(casefile::ReadCase(text, name));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Model(benchmark::State& state, const std::string& name) {
  const casefile::SourceCase source = casefile::ReadCase(CaseText(name), name);
  for (auto _ : state) {
    const grid::Grid grid = grid::BuildGrid(source);
    benchmark::DoNotOptimize(grid::BuildAdmittance(grid));
  }
}

void Solve(benchmark::State& state, const std::string& name, bool flat, bool qLimits) {
  const grid::Grid grid = grid::BuildGrid(casefile::ReadCase(CaseText(name), name));
  flow::GridFlowOptions options;
  options.flatStart = flat;
  options.qLimits = qLimits;
  int steps = 0;
  for (auto _ : state) {
    const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
    flow::GridSolution solution =
        flow::SolveFlow(grid, ybus, flow::StartVoltages(grid, flat), options);
    flow::ComputeResults(grid, ybus, solution);
    steps = solution.newtonSteps;
    state.counters["buses"] = static_cast<double>(grid.buses.size());
    state.counters["branches"] = static_cast<double>(grid.branches.size());
    benchmark::DoNotOptimize(solution);
  }
  state.counters["steps"] = steps;
}

int Register() {
  std::vector<std::string> names(std::begin(Cases), std::end(Cases));
  if (const char* extra = std::getenv("TEVO_BENCH_EXTRA")) {
    std::istringstream list(extra);
    for (std::string file; list >> file;) names.push_back(file);
  }
  for (const std::string& name : names) {
    benchmark::RegisterBenchmark(("read/" + name).c_str(), Read, name)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("model/" + name).c_str(), Model, name)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("solve/" + name).c_str(), Solve, name, false, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("solve_flat/" + name).c_str(), Solve, name, true, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("solve_qlim/" + name).c_str(), Solve, name, false, true)->Unit(benchmark::kMillisecond);
  }
  return 0;
}

const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
