// Where Ybus has entries: for each solution position, the positions whose
// admittance with it is not zero, in increasing order. Most pairs of buses
// share no link, and a zero entry adds nothing to a sum, so the solution
// loops visit only these positions (in the same order as a full row).
#pragma once

#include <array>
#include <span>

#include "network/network.h"

namespace tevo {

struct YbusPattern {
  // Row p lists q for Ybus[BusOrder[p], BusOrder[q]] or its mirror entry not
  // 0 + j0, so both rows of a pair agree; the diagonal is listed when it is
  // not zero.
  std::array<int, MaxBus + 1> count{};
  std::array<std::array<int, MaxBus>, MaxBus + 1> positions;  // the first count[p] are set

  std::span<const int> Positions(int p) const {
    return std::span<const int>(positions[p].data(), static_cast<std::size_t>(count[p]));
  }
};

YbusPattern FindYbusPattern(const Network& net);

// Positions 1..n in increasing order: a full row, for the loops that must
// visit every position.
std::span<const int> AllPositions(int n);

}  // namespace tevo
