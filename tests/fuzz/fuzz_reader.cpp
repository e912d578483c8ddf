// Feeds arbitrary bytes to ReadNetwork. A run either stops with a RunStop or
// leaves tables that keep the reader's promises; anything else (a crash, a
// sanitizer report, a broken promise) is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/run_stop.h"
#include "network/reader.h"
#include "support/memory_device.h"

namespace {

using tevo::Network;

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// records a broken one as a crash.
void Require(bool promise) {
  if (!promise) std::abort();
}

bool Finite(tevo::Complex c) { return std::isfinite(c.re) && std::isfinite(c.im); }

void CheckTables(const Network& net) {
  // The counts come first because the loops below use them as bounds for indexing the tables.
  Require(net.NBus >= 1 && net.NBus <= tevo::MaxBus);
  Require(net.NLink >= 0 && net.NLink <= tevo::MaxLink);
  Require(net.SwingBus >= 1 && net.SwingBus <= net.NBus);
  Require(net.BusOrder[1] == net.SwingBus);
  Require(net.NumGen >= 0 && net.NumGen <= net.NBus - 1);
  // Buses count from 1, so slot 0 stays unused. NBus entries, all in range and none repeated, make
  // BusOrder a permutation: with 3 buses, the order 2, 1, 2 aborts at p = 3.
  std::vector<bool> seen(static_cast<std::size_t>(net.NBus) + 1, false);
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    // The range test must stand before the lookup in seen, which a bad k would overrun.
    Require(k >= 1 && k <= net.NBus && !seen[static_cast<std::size_t>(k)]);
    seen[static_cast<std::size_t>(k)] = true;
    Require(net.BusName[k].size() <= tevo::MaxNameLength);
  }
  for (int l = 1; l <= net.NLink; ++l) {
    Require(net.LinkFrom[l] >= 1 && net.LinkFrom[l] <= net.NBus);
    Require(net.LinkTo[l] >= 1 && net.LinkTo[l] <= net.NBus);
    Require(net.LinkFrom[l] != net.LinkTo[l]);
    Require(net.LinkName[l].size() <= tevo::MaxNameLength);
  }
  for (int r = 1; r <= net.NBus; ++r) {
    for (int c = 1; c <= net.NBus; ++c) Require(Finite(net.Ybus(r, c)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto net = std::make_unique<Network>();
  tevo::testing::MemoryDevice device;
  tevo::Console console(device);
  // The explicit size keeps zero bytes, and the input has no terminator.
  tevo::InputText in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    tevo::ReadNetwork(*net, in, console);
  } catch (const tevo::RunStop&) {
    // A stopped read may leave the tables half filled, so they go unchecked.
    return 0;
  }
  CheckTables(*net);
  return 0;
}
