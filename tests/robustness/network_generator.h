// A seeded generator of random valid .PRN networks for the robustness runs:
// 2 to 50 buses, up to 200 links (parallel ones among them), generator buses,
// light and heavy loading, long stiff chains and odd links. The same seed
// gives the same text on every build.
#pragma once

#include <cstdint>
#include <string>

namespace tevo::testing {

enum class CaseKind {
  Light,       // a meshed network with modest loads: should solve
  Heavy,       // loads far beyond what the network carries: should warn
  StiffChain,  // a long chain of short links: the start converges slowly
  Odd,         // lossless links, series capacitors, big charging, all generators,
               // a bus whose cable cancels its own admittance (a zero divisor)
};

struct GeneratedCase {
  CaseKind kind = CaseKind::Light;
  int buses = 0;
  int links = 0;
  std::string text;  // the whole .PRN file, CR LF line ends
};

GeneratedCase GenerateCase(std::uint64_t seed);

const char* KindName(CaseKind kind);

}  // namespace tevo::testing
