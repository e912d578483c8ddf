// Writes generated cases to a folder, for runs outside the tests (the
// comparison of a build before and after a change, larger searches):
//   robustness_write_cases FOLDER FIRST_SEED COUNT
// Each case is written as R<seed>.PRN; one line per case on standard output
// gives its seed, kind, buses and links.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "robustness/network_generator.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FOLDER FIRST_SEED COUNT\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::uint64_t first = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t count = std::strtoull(argv[3], nullptr, 10);
  std::filesystem::create_directories(folder);
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    const auto c = tevo::testing::GenerateCase(seed);
    std::string name = std::to_string(seed);
    name.insert(name.begin(), 'R');
    name.append(".PRN");
    std::ofstream out(folder / name, std::ios::binary);
    out << c.text;
    std::printf("%llu %s %d %d\n", static_cast<unsigned long long>(seed),
                tevo::testing::KindName(c.kind), c.buses, c.links);
  }
  return 0;
}
