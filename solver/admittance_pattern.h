// AdmittancePattern: where Ybus has entries, by solution positions, and what
// each entry reads of Ybus. Most pairs of buses share no link, so the solver's
// loops visit only these entries, in the order of a full row.
//
// The rule for values that are not finite, which every loop over the pattern
// follows: the term of a pair without an admittance is a product with a zero
// admittance, and it is a zero while the other factors are finite. Leaving a
// zero out of a sum changes at most the sign of a zero result, and no bit of a
// sum that starts at +0 (such a sum never holds -0). So a loop visits the
// pattern while those factors are finite, and full rows otherwise: the
// Gauss-Seidel sweeps while every voltage is finite, the polar sums (the
// injections and the Jacobian) while VoltagesWithinPatternBounds holds. The
// Jacobian's sums do not start at +0; solver/jacobian.cpp says why the signs
// of its zeros do not matter.
#pragma once

#include <array>
#include <span>

#include "network/network.h"

namespace tevo {

struct AdmittancePattern {
  // Each bus gives at most one entry on the diagonal and each link at most
  // two off it.
  static constexpr int MaxEntries = MaxBus + 2 * MaxLink;

  // Row p lists the positions q whose entry Ybus[BusOrder[p], BusOrder[q]],
  // or its mirror, is not 0 + j0 (so both rows of a pair agree), in
  // increasing q; the diagonal is listed when it is not zero.
  std::array<int, MaxBus + 2> first{};       // row p is first[p]..first[p + 1] - 1
  std::array<int, MaxEntries> position;      // q
  std::array<int, MaxEntries> bus;           // BusOrder[q]
  std::array<int, MaxEntries> mirror;        // the entry of (q, p)
  std::array<double, MaxEntries> G;          // Ybus[BusOrder[p], BusOrder[q]]
  std::array<double, MaxEntries> B;

  std::span<const int> Positions(int p) const {
    return std::span<const int>(position.data() + first[p],
                                static_cast<std::size_t>(first[p + 1] - first[p]));
  }
};

AdmittancePattern FindAdmittancePattern(const Network& net);

// Positions 1..n in increasing order: a full row.
std::span<const int> AllPositions(int n);

// The bounds of the polar sums: magnitudes up to 1e150 keep the product of
// two of them finite, and angles up to 1e300 (degrees) keep a difference of
// two, and its product with pi, finite.
inline constexpr double PatternMagnitudeBound = 1.0e150;
inline constexpr double PatternAngleBound = 1.0e300;

// Every |Vmag| and |Vang| within its bound (and so not a NaN).
bool VoltagesWithinPatternBounds(const Network& net);

}  // namespace tevo
