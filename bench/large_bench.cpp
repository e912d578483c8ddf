// Benchmarks of the stages of a --large run on generated meshed networks of
// 100 to 100,000 buses (1.5 links per bus, seed 1): reading, the
// Gauss-Seidel start, the Newton iteration (with its results), one numeric
// factorisation and solve of a Newton system, the results, the report's text,
// and the whole run in-process. Each stage's set-up is done outside the timed
// part, which is measured by hand around the stage alone.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/stage_timing.h"
#include "network/reader.h"
#include "network/settings.h"
#include "report/report_writer.h"
#include "solver/large_gauss_seidel.h"
#include "solver/large_newton.h"
#include "solver/large_results.h"
#include "solver/newton_system.h"
#include "solver/sparse_jacobian.h"
#include "solver/sparse_lu.h"
#include "solver/sparse_terms.h"
#include "support/meshed_network.h"

namespace tevo::bench {

namespace {

struct LargeCase {
  int buses;
  std::string text;
};

void Read(LargeNetwork& net, const LargeCase& c, Console& console) {
  InputText in(c.text, "MESHED.PRN");
  ReadNetwork(net, in, console);
}

void Start(LargeNetwork& net, Console& console) {
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
}

void Solve(LargeNetwork& net, Console& console) {
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
}

std::string Report(const LargeNetwork& net, Console& console) {
  ReportText text(console);
  WriteReport(net, text, false, "MESHED.PRN", BenchDate);
  return text.Text();
}

// The Newton system of the first step, factorised once (the analysis and the
// first full factorisation), so that the timed part is a step's numeric
// refactorisation and solve.
struct FirstSystem {
  explicit FirstSystem(LargeNetwork& net, Console& console)
      : terms(FindSparseTerms(net)),
        trig(terms),
        voltages(net),
        jacobian(FindJacobianPattern(net, terms)),
        lu(jacobian),
        rhs(static_cast<std::size_t>(jacobian.size) + 1) {
    for (int k = 1; k <= net.NBus; ++k) {
      net.Vmag[k] = ComplexAbs(net.V[k]);
      net.Vang[k] = ComplexAngle(net.V[k]);
    }
    ComputeInjections(net, terms, voltages);
    BuildJacobian(net, terms, trig, jacobian);
    FillMismatches(net, rhs);
    lu.Factorise(jacobian, console);
  }
  SparseTerms terms;
  AngleFunctions trig;
  RectangularVoltages voltages;
  SparseJacobian jacobian;
  SparseLU lu;
  std::vector<double> rhs;
};

using Stage = std::function<void(LargeNetwork&, Console&)>;

// Times stage() after prepare() in every iteration; the reader sizes the
// tables anew each time.
void RunStage(benchmark::State& state, const LargeCase& c, const Stage& prepare,
              const Stage& stage) {
  NullDevice device;
  Console console(device);
  LargeNetwork tables;
  TimeStage(state, tables, console, prepare, stage);
  // The counts of one solve, for the table.
  StepCountingDevice counter;
  Console counted(counter);
  LargeNetwork net;
  Read(net, c, counted);
  Start(net, counted);
  state.counters["gs_sweeps"] = static_cast<double>(net.SweepChange.size());
  Solve(net, counted);
  state.counters["buses"] = net.NBus;
  state.counters["links"] = net.NLink;
  state.counters["newton_steps"] = counter.LastStep();
  state.counters["warned"] = net.NewtonIter == NewtonMaxIter ? 1 : 0;
}

void Nothing(LargeNetwork&, Console&) {}

void Register(const std::string& stage, const LargeCase& c, Stage prepare, Stage run) {
  RegisterTimed(
      stage + "/" + std::to_string(c.buses),
      [&c, prepare, run](benchmark::State& state) { RunStage(state, c, prepare, run); },
      benchmark::kMillisecond);
}

void RegisterAll(const std::vector<LargeCase>& cases) {
  for (const LargeCase& c : cases) {
    const LargeCase* cp = &c;
    auto read = [cp](LargeNetwork& net, Console& console) { Read(net, *cp, console); };
    auto readAndStart = [cp](LargeNetwork& net, Console& console) {
      Read(net, *cp, console);
      Start(net, console);
    };
    auto solved = [readAndStart](LargeNetwork& net, Console& console) {
      readAndStart(net, console);
      Solve(net, console);
    };
    Register("Read", c, Nothing, read);
    Register("GaussSeidel", c, read, Start);
    Register("Newton", c, readAndStart, Solve);
    auto system = std::make_shared<std::unique_ptr<FirstSystem>>();
    Register("Factorise", c,
             [readAndStart, system](LargeNetwork& net, Console& console) {
               readAndStart(net, console);
               *system = std::make_unique<FirstSystem>(net, console);
             },
             [system](LargeNetwork&, Console& console) {
               FirstSystem& s = **system;
               s.lu.Factorise(s.jacobian, console);
               s.lu.Solve(s.rhs.data() + 1);
             });
    Register("Results", c, solved, [](LargeNetwork& net, Console&) {
      const SparseTerms terms = FindSparseTerms(net);
      RectangularVoltages v(net);
      ComputeResults(net, terms, v);
    });
    Register("Report", c, solved, [](LargeNetwork& net, Console& console) {
      benchmark::DoNotOptimize(Report(net, console));
    });
    // Whole: the run in-process, from the input's bytes to the report's text.
    Register("Whole", c, Nothing, [cp](LargeNetwork& net, Console& console) {
      Read(net, *cp, console);
      ScreenReport screen(console);
      WriteReport(net, screen, false, "MESHED.PRN", BenchDate);
      Start(net, console);
      Solve(net, console);
      benchmark::DoNotOptimize(Report(net, console));
    });
  }
}

}  // namespace

}  // namespace tevo::bench

int main(int argc, char** argv) {
  // The cases outlive the registered benchmarks, which refer to them.
  static std::vector<tevo::bench::LargeCase> cases;
  for (const int buses : {100, 1000, 10000, 100000}) {
    cases.push_back({buses, tevo::testing::GenerateMeshedCase(buses, 1).text});
  }
  tevo::bench::RegisterAll(cases);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
