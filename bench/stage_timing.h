// Timing one stage of a run with Google Benchmark: the stage's set-up runs
// outside the timed part, which is measured by hand around the stage alone,
// on tables that live as long as the benchmark (as a run allocates them once).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/console.h"

namespace tevo::bench {

// Times stage(net, console) after prepare(net, console) in every iteration.
template <typename Net, typename Prepare, typename Stage>
void TimeStage(benchmark::State& state, Net& net, Console& console, const Prepare& prepare,
               const Stage& stage) {
  using Steady = std::chrono::steady_clock;
  for (auto _ : state) {
    prepare(net, console);
    const auto start = Steady::now();
    stage(net, console);
    const auto stop = Steady::now();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

// Registers body(state) under name, timed by hand, in the given unit.
template <typename Body>
void RegisterTimed(const std::string& name, Body body, benchmark::TimeUnit unit) {
  benchmark::RegisterBenchmark(name.c_str(), body)->UseManualTime()->Unit(unit);
}

}  // namespace tevo::bench
