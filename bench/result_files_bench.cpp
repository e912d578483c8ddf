// The writers of the result files (--json, --csv, --svg) on a solved case:
// the sample on the fixed tables, and seeded meshed networks of 1,000 and
// 10,000 buses on those of --large. Each benchmark reports the bytes written
// per second; the solve is done once, outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_cases.h"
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

const RunStamp Stamp{DateTime{1994, 3, 7, 9, 5, 2}, "0123456789abcdef"};

std::string Json(const auto& net) { return JsonResults(net, "CASE.PRN", Stamp); }
std::string Csv(const auto& net) { return BusesCsv(net, Stamp.id) + LinksCsv(net, Stamp.id); }
std::string Svg(const auto& net) { return SvgPicture(net, Stamp); }

template <typename Net, typename Writer>
void Time(benchmark::State& state, const Net& net, Writer write) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = write(net);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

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

void RegisterAll() {
  static Network sample;
  NullDevice device;
  Console console(device);
  SolveInProcess(sample, LoadBenchCases().front(), console);
  benchmark::RegisterBenchmark("Json/SAMPLE", [](benchmark::State& s) { Time(s, sample, Json<Network>); });
  benchmark::RegisterBenchmark("Csv/SAMPLE", [](benchmark::State& s) { Time(s, sample, Csv<Network>); });
  benchmark::RegisterBenchmark("Svg/SAMPLE", [](benchmark::State& s) { Time(s, sample, Svg<Network>); });
  for (const int buses : {1000, 10000}) {
    const LargeNetwork* net = SolvedMeshed(buses).release();  // kept for the whole run
    const std::string size = std::to_string(buses);
    benchmark::RegisterBenchmark(("Json/meshed" + size).c_str(),
                                 [net](benchmark::State& s) { Time(s, *net, Json<LargeNetwork>); });
    benchmark::RegisterBenchmark(("Csv/meshed" + size).c_str(),
                                 [net](benchmark::State& s) { Time(s, *net, Csv<LargeNetwork>); });
    benchmark::RegisterBenchmark(("Svg/meshed" + size).c_str(),
                                 [net](benchmark::State& s) { Time(s, *net, Svg<LargeNetwork>); });
  }
}

}  // namespace
}  // namespace tevo::bench

int main(int argc, char** argv) {
  tevo::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
