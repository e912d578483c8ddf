#include "solver/sparse_terms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "network/angles.h"

namespace tevo {

SparseTerms FindSparseTerms(const LargeNetwork& net) {
  const int n = net.NBus;
  const SparseAdmittance& y = net.Ybus;
  std::vector<int> positionOf(n + 1);
  for (int p = 1; p <= n; ++p) positionOf[net.BusOrder[p]] = p;

  SparseTerms t;
  const int entries = y.Entries();
  t.first.assign(n + 2, 0);
  t.position.resize(entries);
  t.bus.resize(entries);
  t.mirror.resize(entries);
  t.diagonal.assign(n + 1, 0);
  t.GG.resize(entries);
  t.BB.resize(entries);

  std::vector<std::pair<int, int>> row;  // (position, entry of Ybus)
  int e = 0;
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    t.first[p] = e;
    row.clear();
    for (int i = y.rowStart[k]; i < y.rowStart[k + 1]; ++i) row.emplace_back(positionOf[y.column[i]], i);
    std::sort(row.begin(), row.end());
    for (const auto& [q, i] : row) {
      t.position[e] = q;
      t.bus[e] = net.BusOrder[q];
      t.GG[e] = DoublePair{y.value[i].re, y.value[i].re};
      t.BB[e] = DoublePair{-y.value[i].im, y.value[i].im};
      if (q == p) t.diagonal[p] = e;
      ++e;
    }
  }
  t.first[n + 1] = e;

  // The pattern is symmetric: (q, p) is found in row q by its position.
  for (int p = 1; p <= n; ++p) {
    for (int i = t.first[p]; i < t.first[p + 1]; ++i) {
      const int q = t.position[i];
      const auto begin = t.position.begin() + t.first[q];
      const auto end = t.position.begin() + t.first[q + 1];
      t.mirror[i] = static_cast<int>(std::lower_bound(begin, end, p) - t.position.begin());
    }
  }
  return t;
}

void ComputeInjections(LargeNetwork& net, const SparseTerms& terms, RectangularVoltages& v) {
  const int n = net.NBus;
  Complex* const volt = v.v.data();
  const double* const vmag = net.Vmag.data();
  const double* const vang = net.Vang.data();
  for (int k = 1; k <= n; ++k) {
    const double a = DegreesToRadians(vang[k]);
    volt[k].re = vmag[k] * std::cos(a);
    volt[k].im = vmag[k] * std::sin(a);
  }
  // Each row's current in one pair: {G re - B im, G im + B re} is formed as
  // {G re, G im} + {(-B) im, B re}, which gives the same bits (x - y is
  // x + (-y)), and added to the running sums in the same order.
  const int* const first = terms.first.data();
  const int* const bus = terms.bus.data();
  const DoublePair* const GG = terms.GG.data();
  const DoublePair* const BB = terms.BB.data();
  const int* const order = net.BusOrder.data();
  double* const pcalc = net.Pcalc.data();
  double* const qcalc = net.Qcalc.data();
  for (int p = 1; p <= n; ++p) {
    DoublePair current{0.0, 0.0};
    const int end = first[p + 1];
    for (int e = first[p]; e < end; ++e) {
      DoublePair vm;
      std::memcpy(&vm, &volt[bus[e]], sizeof vm);
      const DoublePair swapped = __builtin_shufflevector(vm, vm, 1, 0);
      current = current + (GG[e] * vm + BB[e] * swapped);
    }
    const int k = order[p];
    pcalc[k] = volt[k].re * current[0] + volt[k].im * current[1];
    qcalc[k] = volt[k].im * current[0] - volt[k].re * current[1];
  }
}

}  // namespace tevo
