// The cases the benchmarks run on, and the means of running the stages of a
// solve in-process without a screen: a console device that drops its bytes
// and the input read from memory.
#pragma once

#include <string>
#include <vector>

#include "network/network.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/null_device.h"

namespace tevo::bench {

struct BenchCase {
  std::string name;   // the file name without .PRN
  std::string bytes;  // the whole input file
};

// examples/SAMPLE.PRN, every .PRN of the reference cases, and the slowly
// converging cases kept for the step limit, in that order.
std::vector<BenchCase> LoadBenchCases();

using testing::NullDevice;

// A console device that keeps the number of the last "Newton Step " shown:
// the steps really made, which NewtonIter no longer tells after a stall.
class StepCountingDevice : public NullDevice {
 public:
  void Out(std::string_view bytes) override;
  int LastStep() const;

 private:
  std::string pending_;
  int lastStep_ = 0;
};

// A fixed heading date, so every formatted report is the same.
inline constexpr DateTime BenchDate{1994, 3, 7, 14, 5, 9};

// The stages of one run, as the driver calls them.
void ReadCase(Network& net, const BenchCase& c, Console& console);
void GaussSeidel(Network& net, Console& console);
void Newton(Network& net, Console& console);
std::string FormatReport(const Network& net, const BenchCase& c, Console& console);

// A fresh network from the case's bytes, solved; returns the report text.
std::string SolveInProcess(Network& net, const BenchCase& c, Console& console);

}  // namespace tevo::bench
