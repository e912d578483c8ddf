/*
 * Indexes the nonzero entries of Ybus row by row in solution order, then links each entry to its
 * transpose in a second pass. The values are copied, so a pattern goes stale when Ybus or BusOrder
 * changes.
 */
#include "solver/admittance_pattern.h"

#include <cmath>
#include <stdexcept>

namespace tevo {

AdmittancePattern FindAdmittancePattern(const Network& net) {
  const int n = net.NBus;
  // Which entries are not 0 + j0, by bus numbers, read row by row.
  std::array<std::array<bool, MaxBus + 1>, MaxBus + 1> nonzero{};
  for (int k = 1; k <= n; ++k) {
    for (int m = 1; m <= n; ++m) {
      const Complex y = net.Ybus(k, m);
      nonzero[k][m] = y.re != 0.0 || y.im != 0.0;
    }
  }
  AdmittancePattern pattern;
  // The entry of each pair (p, q), for the mirrors.
  std::array<std::array<int, MaxBus + 1>, MaxBus + 1> entryOf;
  int e = 0;
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    pattern.first[p] = e;
    for (int q = 1; q <= n; ++q) {
      const int m = net.BusOrder[q];
      // Testing both directions keeps the pattern symmetric, so every entry has a mirror to find.
      if (!nonzero[k][m] && !nonzero[m][k]) continue;
      if (e == AdmittancePattern::MaxEntries) {
        throw std::length_error("the admittance matrix has more entries than its links give");
      }
      pattern.position[e] = q;
      pattern.bus[e] = m;
      pattern.G[e] = net.Ybus(k, m).re;
      pattern.B[e] = net.Ybus(k, m).im;
      entryOf[p][q] = e;
      ++e;
    }
  }
  pattern.first[n + 1] = e;
  for (int p = 1; p <= n; ++p) {
    for (int i = pattern.first[p]; i < pattern.first[p + 1]; ++i) {
      // Needs all rows numbered first. With two linked buses and nonzero diagonals, first[1..3] is
      // 0, 2, 4 and mirror is 0, 2, 1, 3.
      pattern.mirror[i] = entryOf[pattern.position[i]][p];
    }
  }
  return pattern;
}

std::span<const int> AllPositions(int n) {
  static constexpr std::array<int, MaxBus> all = [] {
    std::array<int, MaxBus> positions{};
    for (int q = 1; q <= MaxBus; ++q) positions[q - 1] = q;
    return positions;
  }();
  // Views a static array, so the span stays valid after the return; n must not exceed MaxBus.
  return std::span<const int>(all.data(), static_cast<std::size_t>(n));
}

bool VoltagesWithinPatternBounds(const Network& net) {
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    // A NaN fails <=, so the negated form rejects it where a plain > would not.
    if (!(std::fabs(net.Vmag[k]) <= PatternMagnitudeBound) ||
        !(std::fabs(net.Vang[k]) <= PatternAngleBound)) {
      return false;
    }
  }
  return true;
}

}  // namespace tevo
