/*
 * One template takes both sets of tables through the same steps, with a console that writes to
 * memory, so the sweeps can be counted from the output.
 */
#include "support/solve_case.h"

#include <algorithm>

#include "network/reader.h"
#include "network/settings.h"
#include "solver/gauss_seidel.h"
#include "solver/large_gauss_seidel.h"
#include "solver/large_newton.h"
#include "solver/newton.h"
#include "support/memory_device.h"
#include "support/run_tevo.h"

namespace tevo::testing {

namespace fs = std::filesystem;

namespace {

template <typename Net>
int SolveText(Net& net, const std::string& text) {
  MemoryDevice device;
  Console console(device);
  InputText in(text);
  ReadNetwork(net, in, console);
  // Drops what reading may have printed, since a dot there would count as a sweep.
  device.out.clear();
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  // Counted before Newton-Raphson runs, as it shares the console.
  const auto sweeps = std::count(device.out.begin(), device.out.end(), '.');
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
  return static_cast<int>(sweeps);
}

}  // namespace

int SolveCaseFile(Network& net, const fs::path& prn) { return SolveText(net, ReadFile(prn)); }

int SolveCaseText(Network& net, const std::string& text) { return SolveText(net, text); }

int SolveCaseText(LargeNetwork& net, const std::string& text) { return SolveText(net, text); }

}  // namespace tevo::testing
