// Writes a generated meshed network (tests/support/meshed_network.h) as a
// .PRN file: generate_meshed BUSES SEED FILE [LINKS_PER_BUS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/meshed_network.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: generate_meshed BUSES SEED FILE [LINKS_PER_BUS]\n");
    return 2;
  }
  const int buses = std::atoi(argv[1]);
  const auto seed = std::strtoull(argv[2], nullptr, 10);
  const double linksPerBus = argc == 5 ? std::atof(argv[4]) : 1.5;
  const tevo::testing::MeshedCase c = tevo::testing::GenerateMeshedCase(buses, seed, linksPerBus);
  std::ofstream(argv[3], std::ios::binary) << c.text;
  std::printf("%d buses, %d links\n", c.buses, c.links);
  return 0;
}
