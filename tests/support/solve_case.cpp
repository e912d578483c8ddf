#include "support/solve_case.h"

#include <algorithm>

#include "network/reader.h"
#include "network/settings.h"
#include "solver/gauss_seidel.h"
#include "solver/newton.h"
#include "support/memory_device.h"
#include "support/run_tevo.h"

namespace tevo::testing {

namespace fs = std::filesystem;

int SolveCaseFile(Network& net, const fs::path& prn) {
  MemoryDevice device;
  Console console(device);
  InputText in(ReadFile(prn));
  ReadNetwork(net, in, console);
  device.out.clear();
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  const auto sweeps = std::count(device.out.begin(), device.out.end(), '.');
  NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
  return static_cast<int>(sweeps);
}

}  // namespace tevo::testing
