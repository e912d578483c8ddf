/*
 * Flags the nonzero entries of Ybus by bus number, then reads the flags through BusOrder to list
 * each position's partners in increasing order.
 */
#include "solver/ybus_pattern.h"

namespace tevo {

YbusPattern FindYbusPattern(const Network& net) {
  const int n = net.NBus;
  // Which entries are not 0 + j0, by bus numbers, read row by row.
  std::array<std::array<bool, MaxBus + 1>, MaxBus + 1> nonzero{};
  for (int k = 1; k <= n; ++k) {
    for (int m = 1; m <= n; ++m) {
      const Complex y = net.Ybus(k, m);
      nonzero[k][m] = y.re != 0.0 || y.im != 0.0;
    }
  }
  YbusPattern pattern;
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    int count = 0;
    for (int q = 1; q <= n; ++q) {
      const int m = net.BusOrder[q];
      // With only Ybus[k, m] nonzero, p still lists q and q lists p.
      if (nonzero[k][m] || nonzero[m][k]) pattern.positions[p][count++] = q;
    }
    pattern.count[p] = count;
  }
  return pattern;
}

std::span<const int> AllPositions(int n) {
  static constexpr std::array<int, MaxBus> all = [] {
    std::array<int, MaxBus> positions{};
    for (int q = 1; q <= MaxBus; ++q) positions[q - 1] = q;
    return positions;
  }();
  // n must not exceed MaxBus; the static array keeps the span valid after return.
  return std::span<const int>(all.data(), static_cast<std::size_t>(n));
}

}  // namespace tevo
