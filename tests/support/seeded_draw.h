// Draw: the random numbers of the seeded network generators, from the raw
// 64-bit engine only: the standard distributions may differ between
// libraries, and the generated cases must not.
#pragma once

#include <cstdint>
#include <random>

namespace tevo::testing {

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  double Uniform(double lo, double hi) {
    const double unit = static_cast<double>(engine_() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * unit;
  }
  int Int(int lo, int hi) {  // lo..hi inclusive
    return lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace tevo::testing
