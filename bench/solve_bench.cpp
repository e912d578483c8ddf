// Benchmarks of each stage of a run, and of the whole run in-process, on every
// bench case. A stage's set-up (reading, the earlier stages) is done outside
// the timed part, which is measured by hand around the stage alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cases.h"
#include "bench/stage_timing.h"
#include "network/settings.h"
#include "solver/injections.h"
#include "solver/jacobian.h"
#include "solver/lu.h"
#include "solver/newton_system.h"
#include "solver/results.h"
#include "solver/admittance_pattern.h"

namespace tevo::bench {

namespace {


// Times stage() after prepare() in every iteration; both get a network that
// lives as long as the benchmark, allocated once as in a run.
void RunStage(benchmark::State& state, const BenchCase& c,
              const std::function<void(Network&, Console&)>& prepare,
              const std::function<void(Network&, Console&)>& stage) {
  NullDevice device;
  Console console(device);
  auto net = std::make_unique<Network>();
  int sweeps = 0;  // of the start, before Newton reuses the counter
  TimeStage(state, *net, console, prepare, stage);
  // The counts of one solve, for the table.
  StepCountingDevice counter;
  Console counted(counter);
  ReadCase(*net, c, counted);
  GaussSeidel(*net, counted);
  sweeps = net->NewtonIter;
  Newton(*net, counted);
  state.counters["buses"] = net->NBus;
  state.counters["links"] = net->NLink;
  state.counters["gs_sweeps"] = sweeps;
  state.counters["newton_steps"] = counter.LastStep();
  state.counters["warned"] = net->NewtonIter == NewtonMaxIter ? 1 : 0;
}

void Nothing(Network&, Console&) {}

// The Newton system of the first step: the polar voltages of the start, their
// injections and Jacobian, and the mismatches.
struct FirstSystem {
  EquationVector rhs{};
  PivotTable pivots{};
};

void BuildFirstSystem(Network& net, FirstSystem& system) {
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    net.Vmag[k] = ComplexAbs(net.V[k]);
    net.Vang[k] = ComplexAngle(net.V[k]);
  }
  ComputeInjections(net);
  BuildJacobian(net);
  FillMismatches(net, system.rhs);
}

void Register(const std::string& stage, const BenchCase& c,
              std::function<void(Network&, Console&)> prepare,
              std::function<void(Network&, Console&)> run) {
  RegisterTimed(
      stage + "/" + c.name,
      [&c, prepare, run](benchmark::State& state) { RunStage(state, c, prepare, run); },
      benchmark::kMicrosecond);
}

void RegisterAll(const std::vector<BenchCase>& cases) {
  for (const BenchCase& c : cases) {
    const BenchCase* cp = &c;
    auto read = [cp](Network& net, Console& console) { ReadCase(net, *cp, console); };
    auto readAndStart = [cp](Network& net, Console& console) {
      ReadCase(net, *cp, console);
      GaussSeidel(net, console);
    };
    auto solved = [cp](Network& net, Console& console) {
      ReadCase(net, *cp, console);
      GaussSeidel(net, console);
      Newton(net, console);
    };
    Register("Read", c, Nothing, read);
    Register("GaussSeidel", c, read, GaussSeidel);
    Register("Newton", c, readAndStart, Newton);
    // The injections of a set of voltages (one line-search trial) and the
    // Jacobian are, with the factorisation, the parts of a Newton step. They,
    // the results and the report leave the voltages as they are, so the case
    // is solved once for them.
    auto pattern = std::make_shared<AdmittancePattern>();
    auto solvedOnce = [solved, pattern](Network& net, Console& console) {
      if (net.NBus == 0) {
        solved(net, console);
        *pattern = FindAdmittancePattern(net);
      }
    };
    Register("Injections", c, solvedOnce,
             [pattern](Network& net, Console&) { ComputeInjections(net, *pattern); });
    Register("Jacobian", c, solvedOnce,
             [pattern](Network& net, Console&) { BuildJacobian(net, *pattern); });
    // Factorise: LUDCMP and LUSOLVE on the system of the first Newton step.
    auto system = std::make_shared<FirstSystem>();
    Register("Factorise", c,
             [cp, system](Network& net, Console& console) {
               ReadCase(net, *cp, console);
               GaussSeidel(net, console);
               BuildFirstSystem(net, *system);
             },
             [system](Network& net, Console& console) {
               const int n = NumEquations(net);
               LUDCMP(net.Jacobian, n, system->pivots, console);
               LUSOLVE(net.Jacobian, n, system->pivots, system->rhs);
             });
    Register("Results", c, solvedOnce, [](Network& net, Console&) { ComputeResults(net); });
    Register("Report", c, solvedOnce, [cp](Network& net, Console& console) {
      benchmark::DoNotOptimize(FormatReport(net, *cp, console));
    });
    // Solve: what the run spends on the solution itself, start to results.
    Register("Solve", c, read, [](Network& net, Console& console) {
      GaussSeidel(net, console);
      Newton(net, console);
    });
    // Whole: the run in-process, from the input's bytes to the report's text.
    Register("Whole", c, Nothing, [cp](Network& net, Console& console) {
      benchmark::DoNotOptimize(SolveInProcess(net, *cp, console));
    });
  }
}

}  // namespace

}  // namespace tevo::bench

int main(int argc, char** argv) {
  // The cases outlive the registered benchmarks, which refer to them.
  static const std::vector<tevo::bench::BenchCase> cases = tevo::bench::LoadBenchCases();
  tevo::bench::RegisterAll(cases);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
