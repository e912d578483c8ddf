// The N-1 study on the shared cases of tests/data/full: the time per outage
// of every branch (and of every generator) out in turn, on one thread and on
// two (wall-clock time, so that the threads' overlap shows), and the
// study's setup (the bridges, the base Jacobian). items_per_second is
// outages per second. Run with --benchmark_filter=NAME to pick a case.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "casefile/case_format.h"
#include "flow/grid_solution.h"
#include "flow/outages.h"
#include "grid/admittance_matrix.h"
#include "grid/build_grid.h"

namespace {

using namespace tevo;

std::string CaseText(const std::string& name) {
  std::ifstream in(std::string(TEVO_BENCH_FULL) + "/" + name + ".m", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A case and its base solution, made once per benchmark.
struct Base {
  explicit Base(const std::string& name)
      : grid(grid::BuildGrid(casefile::ReadCase(CaseText(name), name))), ybus(grid::BuildAdmittance(grid)) {
    solution = flow::SolveFlow(grid, ybus, flow::StartVoltages(grid, false), {});
    flow::ComputeResults(grid, ybus, solution);
  }
  grid::Grid grid;
  grid::AdmittanceMatrix ybus;
  flow::GridSolution solution;
};

void Setup(benchmark::State& state, const std::string& name) {
  const Base base(name);
  for (auto _ : state) benchmark::DoNotOptimize(flow::OutageStudy(base.grid, base.ybus, base.solution, {}));
}

void Outages(benchmark::State& state, const std::string& name, bool generators) {
  const Base base(name);
  const flow::OutageStudy study(base.grid, base.ybus, base.solution, {});
  const std::vector<flow::Outage> outages = flow::AllOutages(base.grid, !generators, generators);
  const int jobs = static_cast<int>(state.range(0));
  std::size_t solved = 0;
  for (auto _ : state) {
    const std::vector<flow::OutageRow> rows = study.Solve(outages, jobs);
    solved = 0;
    for (const flow::OutageRow& row : rows) solved += row.converged;
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * outages.size()));
  state.counters["outages"] = static_cast<double>(outages.size());
  state.counters["solved"] = static_cast<double>(solved);
}

int Register() {
  for (const char* c : {"case1354pegase", "case_ACTIVSg2000"}) {
    const std::string name = c;
    benchmark::RegisterBenchmark(("setup/" + name).c_str(), Setup, name)->Unit(benchmark::kMillisecond);
    for (const bool generators : {false, true}) {
      benchmark::RegisterBenchmark(((generators ? "generators/" : "branches/") + name).c_str(), Outages,
                                   name, generators)
          ->Arg(1)
          ->Arg(2)
          ->ArgName("jobs")
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}

const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
