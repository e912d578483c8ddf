// A seeded generator of meshed networks of any size, for the large-network
// tests and benchmarks, shaped like a grid of substations: clusters of 25
// buses, each a random tree with further links inside (about 1.5 links per
// bus in all), the clusters on a square grid with one or two links to each
// neighbour. A generator at every third bus supplies the loads of the buses
// before it (to within 0.2 %), and all hold their |V| between 1.00 and 1.02,
// so power flows only a short way, the swing bus supplies little more than
// the losses, and the case solves at any size. The same seed and size give
// the same text on every build.
#pragma once

#include <cstdint>
#include <string>

namespace tevo::testing {

struct MeshedCase {
  int buses = 0;
  int links = 0;
  std::string text;  // the whole .PRN file, CR LF line ends
};

MeshedCase GenerateMeshedCase(int buses, std::uint64_t seed, double linksPerBus = 1.5);

}  // namespace tevo::testing
