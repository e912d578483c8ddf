#include "solver/sparse_terms.h"

#include <algorithm>
#include <cmath>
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
  t.G.resize(entries);
  t.B.resize(entries);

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
      t.G[e] = y.value[i].re;
      t.B[e] = y.value[i].im;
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
  for (int k = 1; k <= n; ++k) {
    const double a = DegreesToRadians(net.Vang[k]);
    v.re[k] = net.Vmag[k] * std::cos(a);
    v.im[k] = net.Vmag[k] * std::sin(a);
  }
  for (int p = 1; p <= n; ++p) {
    double currentRe = 0.0;
    double currentIm = 0.0;
    for (int e = terms.first[p]; e < terms.first[p + 1]; ++e) {
      const int m = terms.bus[e];
      currentRe = currentRe + (terms.G[e] * v.re[m] - terms.B[e] * v.im[m]);
      currentIm = currentIm + (terms.G[e] * v.im[m] + terms.B[e] * v.re[m]);
    }
    const int k = net.BusOrder[p];
    net.Pcalc[k] = v.re[k] * currentRe + v.im[k] * currentIm;
    net.Qcalc[k] = v.im[k] * currentRe - v.re[k] * currentIm;
  }
}

}  // namespace tevo
