// DenseRow: a row of the fixed tables' Ybus in the form the bus updates and
// the swing injection read (solver/gauss_seidel_sweeps.h,
// solver/results_steps.h): the given positions, in increasing order.
#pragma once

#include <span>

#include "network/network.h"
#include "solver/admittance_pattern.h"

namespace tevo {

struct DenseRow {
  const Network& net;
  std::span<const int> positions;

  // f(q, m, Ybus[BusOrder[p], m]) for each listed q, m = BusOrder[q].
  template <typename F>
  void ForEach(int p, F f) const {
    const int k = net.BusOrder[p];
    for (const int q : positions) {
      const int m = net.BusOrder[q];
      f(q, m, net.Ybus(k, m));
    }
  }
  template <typename G>
  void ForEachOther(int p, G g) const {
    ForEach(p, [&](int q, int m, Complex y) {
      if (q != p) g(m, y);
    });
  }
  Complex Diagonal(int p) const { return net.Ybus(net.BusOrder[p], net.BusOrder[p]); }
};

// Every position, 1..NBus.
inline DenseRow FullRow(const Network& net) { return DenseRow{net, AllPositions(net.NBus)}; }

}  // namespace tevo
