// The writers of the result files (--json, --csv, --svg) on a solved case:
// the sample on the fixed tables, seeded meshed networks of 1,000 and 10,000
// buses on those of --large, and the report and files of two full cases
// (1,354 and 2,000 buses). Each benchmark reports the bytes written per
// second; the solve is done once, outside the timing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_cases.h"
#include "casefile/matpower_reader.h"
#include "flow/grid_solution.h"
#include "grid/build_grid.h"
#include "gridreport/full_csv.h"
#include "gridreport/full_json.h"
#include "gridreport/full_report.h"
#include "gridreport/full_svg.h"
#include "network/large_network.h"
#include "network/reader.h"
#include "network/settings.h"
#include "report/csv_results.h"
#include "report/json_results.h"
#include "report/svg_picture.h"
#include "solver/large_gauss_seidel.h"
#include "solver/large_newton.h"
#include "support/meshed_network.h"

namespace tevo::bench {
namespace {

// A fixed date and id keep the stamped part of the output the same in every run, so byte counts
// can be compared between builds.
const RunStamp Stamp{DateTime{1994, 3, 7, 9, 5, 2}, "0123456789abcdef"};

std::string Json(const auto& net) { return JsonResults(net, "CASE.PRN", Stamp); }
// The two tables are joined into one string, so the time and the byte count cover both, with the
// joining included.
std::string Csv(const auto& net) { return BusesCsv(net, Stamp.id) + LinksCsv(net, Stamp.id); }
std::string Svg(const auto& net) { return SvgPicture(net, Stamp); }

// Times write(net) alone, for whatever type of net the writer accepts. The text is made and freed
// inside the loop, so its allocation counts as part of the cost.
template <typename Net, typename Writer>
void Time(benchmark::State& state, const Net& net, Writer write) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = write(net);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // The size of the last text stands for all of them, which holds because net is const and the
  // writers get the same stamp or heading each time: 500 iterations of a 2,000-byte text count as
  // 1,000,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// The seed is fixed at 1, so a given number of buses names the same network each time. The order
// matters: the Newton solve starts from the voltages that the Gauss-Seidel start leaves in the
// network.
std::unique_ptr<LargeNetwork> SolvedMeshed(int buses) {
  auto net = std::make_unique<LargeNetwork>();
  NullDevice device;
  Console console(device);
  InputText in(testing::GenerateMeshedCase(buses, 1).text);
  ReadNetwork(*net, in, console);
  GaussSeidelStart(*net, console, GaussSeidelTol, GaussSeidelMaxIter);
  NewtonRaphson(*net, console, NewtonTol, NewtonMaxIter);
  return net;
}

// Bundles what the full writers take, so that Time can pass it on as a single argument.
struct FullCase {
  grid::Grid grid;
  flow::GridSolution solution;
  gridreport::FullReportHeading heading;
};

const FullCase* SolvedFullCase(const std::string& name) {
  auto* c = new FullCase;  // kept for the whole run
  const std::string path = std::string(TEVO_BENCH_FULL) + "/" + name + ".m";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  c->grid = grid::BuildGrid(casefile::ReadMatpowerCase(text.str(), path));
  c->solution = flow::SolveGrid(c->grid, {});
  c->heading.input = path;
  return c;
}

void RegisterFull(const std::string& name) {
  const FullCase* c = SolvedFullCase(name);
  // The inner lambda copies c and write because it runs only after RegisterFull has returned;
  // capturing them by reference would leave it with dead locals. Taking write as a plain function
  // pointer works because the writers below capture nothing.
  const auto add = [&](const std::string& what, std::string (*write)(const FullCase&)) {
    benchmark::RegisterBenchmark((what + "/" + name).c_str(),
                                 [c, write](benchmark::State& s) { Time(s, *c, write); });
  };
  add("FullReport", [](const FullCase& f) {
    return gridreport::FullReportText(f.grid, f.solution, f.heading);
  });
  add("FullJson",
      [](const FullCase& f) { return gridreport::FullJsonText(f.grid, f.solution, f.heading); });
  add("FullCsv", [](const FullCase& f) {
    const gridreport::FullCsv csv = gridreport::FullCsvTexts(f.grid, f.solution, "0123456789abcdef");
    // All three tables count towards the time and the bytes, as with Csv above.
    return csv.buses + csv.links + csv.generators;
  });
  add("FullSvg",
      [](const FullCase& f) { return gridreport::FullSvgText(f.grid, f.solution, f.heading); });
}

void RegisterAll() {
  // Static because the benchmarks run after this function has returned, and their lambdas use
  // sample without capturing it.
  static Network sample;
  NullDevice device;
  Console console(device);
  // LoadBenchCases puts SAMPLE first, so front() is that case. The temporary vector lives until
  // the end of this statement, long enough for the solve.
  SolveInProcess(sample, LoadBenchCases().front(), console);
  // The template argument is spelled out because Time deduces the type of its writer and could not
  // choose an instance of Json by itself.
  benchmark::RegisterBenchmark("Json/SAMPLE", [](benchmark::State& s) { Time(s, sample, Json<Network>); });
  benchmark::RegisterBenchmark("Csv/SAMPLE", [](benchmark::State& s) { Time(s, sample, Csv<Network>); });
  benchmark::RegisterBenchmark("Svg/SAMPLE", [](benchmark::State& s) { Time(s, sample, Svg<Network>); });
  for (const int buses : {1000, 10000}) {
    // The lambdas below copy only the raw pointer, so the network must outlive this loop;
    // release() keeps the unique_ptr from deleting it.
    const LargeNetwork* net = SolvedMeshed(buses).release();  // kept for the whole run
    const std::string size = std::to_string(buses);
    benchmark::RegisterBenchmark(("Json/meshed" + size).c_str(),
                                 [net](benchmark::State& s) { Time(s, *net, Json<LargeNetwork>); });
    benchmark::RegisterBenchmark(("Csv/meshed" + size).c_str(),
                                 [net](benchmark::State& s) { Time(s, *net, Csv<LargeNetwork>); });
    benchmark::RegisterBenchmark(("Svg/meshed" + size).c_str(),
                                 [net](benchmark::State& s) { Time(s, *net, Svg<LargeNetwork>); });
  }
  for (const char* name : {"case1354pegase", "case_ACTIVSg2000"}) RegisterFull(name);
}

}  // namespace
}  // namespace tevo::bench

int main(int argc, char** argv) {
  // Registration must come before the run, and it also solves every case. A filter given on the
  // command line therefore shortens the timing but not this preparation.
  tevo::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
