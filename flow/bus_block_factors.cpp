#include "flow/bus_block_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tevo::flow {

namespace {

using Index = std::size_t;

Index At(int i) { return static_cast<Index>(i); }

// p q as [a a c c] [e f e f] + [b b d d] [g h g h] for p = [[a, b], [c, d]]
// and q = [[e, f], [g, h]]: two products of four at a time. Always inlined,
// and never a value returned, so that no block crosses a call in registers
// whose width depends on the processor.
#define TEVO_BLOCK_PRODUCT(p, q)                                                           \
  (__builtin_shufflevector(p, p, 0, 0, 2, 2) * __builtin_shufflevector(q, q, 0, 1, 0, 1) + \
   __builtin_shufflevector(p, p, 1, 1, 3, 3) * __builtin_shufflevector(q, q, 2, 3, 2, 3))

// x := p q
[[gnu::always_inline]] inline void SetProduct(Double4& x, const Double4& p, const Double4& q) {
  x = TEVO_BLOCK_PRODUCT(p, q);
}

// x -= p q
[[gnu::always_inline]] inline void SubtractProduct(Double4& x, const Double4& p, const Double4& q) {
  x -= TEVO_BLOCK_PRODUCT(p, q);
}

// A pivot block is taken while its determinant is at least this fraction of
// the square of its largest entry: a condition number of about 1e10 at most.
constexpr double SmallestPivot = 1e-10;

bool Invert(const Block2& m, Block2& inverse) {
  const double a = m.v[0], b = m.v[1], c = m.v[2], d = m.v[3];
  const double det = a * d - b * c;
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
  if (!std::isfinite(det) || !(std::fabs(det) > SmallestPivot * scale * scale)) return false;
  inverse.v[0] = d / det;
  inverse.v[1] = -b / det;
  inverse.v[2] = -c / det;
  inverse.v[3] = a / det;
  return true;
}

}  // namespace

BusBlockAnalysis::BusBlockAnalysis(const grid::AdmittanceMatrix& ybus,
                                   const JacobianPattern& pattern)
    : size_(ybus.size), bus_(pattern.busOrder), pattern_(pattern) {
  const Index n = At(size_);
  std::vector<int> position(n);
  for (Index k = 0; k < n; ++k) position[At(bus_[k])] = static_cast<int>(k);

  // Each column's entries by position, with the entry of its transpose (the
  // pattern is symmetric: a branch enters both (f, t) and (t, f)).
  entryStart_.assign(n + 1, 0);
  entry_.reserve(ybus.row.size());
  entryPosition_.reserve(ybus.row.size());
  transposed_.reserve(ybus.row.size());
  for (Index k = 0; k < n; ++k) {
    const Index bus = At(bus_[k]);
    for (int e = ybus.columnStart[bus]; e < ybus.columnStart[bus + 1]; ++e) {
      const Index i = At(ybus.row[At(e)]);
      const int* first = ybus.row.data() + ybus.columnStart[i];
      const int* last = ybus.row.data() + ybus.columnStart[i + 1];
      const int* found = std::lower_bound(first, last, static_cast<int>(bus));
      entry_.push_back(e);
      entryPosition_.push_back(position[i]);
      transposed_.push_back(static_cast<int>(found - ybus.row.data()));
    }
    entryStart_[k + 1] = static_cast<int>(entry_.size());
  }

  // The elimination tree of the pattern, then each row of L as the part of
  // that tree its entries reach (their paths up to k).
  std::vector<int> parent(n, -1), ancestor(n, -1);
  for (Index k = 0; k < n; ++k) {
    for (int t = entryStart_[k]; t < entryStart_[k + 1]; ++t) {
      for (int i = entryPosition_[At(t)]; i != -1 && i < static_cast<int>(k);) {
        const int next = ancestor[At(i)];
        ancestor[At(i)] = static_cast<int>(k);
        if (next == -1) parent[At(i)] = static_cast<int>(k);
        i = next;
      }
    }
  }
  std::vector<int> mark(n, -1);
  factorStart_.assign(n + 1, 0);
  for (Index k = 0; k < n; ++k) {
    mark[k] = static_cast<int>(k);
    const Index begin = factorPosition_.size();
    for (int t = entryStart_[k]; t < entryStart_[k + 1]; ++t) {
      for (int i = entryPosition_[At(t)]; i < static_cast<int>(k) && mark[At(i)] != static_cast<int>(k);
           i = parent[At(i)]) {
        mark[At(i)] = static_cast<int>(k);
        factorPosition_.push_back(i);
      }
    }
    std::sort(factorPosition_.begin() + static_cast<std::ptrdiff_t>(begin), factorPosition_.end());
    factorStart_[k + 1] = static_cast<int>(factorPosition_.size());
  }

  // The rows' entries by column: rows taken in increasing k keep each
  // column's positions increasing.
  columnStart_.assign(n + 1, 0);
  for (const int j : factorPosition_) ++columnStart_[At(j) + 1];
  for (Index j = 0; j < n; ++j) columnStart_[j + 1] += columnStart_[j];
  std::vector<int> next(columnStart_.begin(), columnStart_.end() - 1);
  columnPosition_.resize(factorPosition_.size());
  placeInColumn_.resize(factorPosition_.size());
  for (Index k = 0; k < n; ++k) {
    for (int t = factorStart_[k]; t < factorStart_[k + 1]; ++t) {
      const int place = next[At(factorPosition_[At(t)])]++;
      columnPosition_[At(place)] = static_cast<int>(k);
      placeInColumn_[At(t)] = place;
    }
  }
}

BusBlockFactors::BusBlockFactors(const BusBlockAnalysis& analysis)
    : analysis_(analysis),
      lower_(analysis.factorPosition_.size()),
      upper_(analysis.factorPosition_.size()),
      inversePivot_(At(analysis.size_)),
      rowWork_(At(analysis.size_)),
      columnWork_(At(analysis.size_)),
      vectorWork_(2 * At(analysis.size_)) {}

namespace {

// What the elimination reads of the analysis and writes of the factors, as
// plain pointers: it is a function of this file alone, so that each of its
// copies is called from here only.
struct Structure {
  std::size_t size;
  const int *bus, *entryStart, *entry, *entryPosition, *transposed, *factorStart, *factorPosition;
  const int *columnStart, *columnPosition, *placeInColumn;
  const JacobianPattern* pattern;
};
struct Numbers {
  Block2 *lower, *upper, *inversePivot, *rowWork, *columnWork;
};

// The elimination runs on 256-bit registers where the processor has them
// (a second copy of this function, chosen when the program starts), which
// halves its instructions; the two copies give the same bits, since no
// product and sum are fused.
__attribute__((target_clones("avx2", "default"))) bool Eliminate(const Structure& s,
                                                                  const std::vector<double>& value,
                                                                  const Numbers& f) {
  const JacobianPattern& J = *s.pattern;
  const auto slot = [&](const std::vector<int>& slots, int entry) {
    const int at = slots[At(entry)];
    return at >= 0 ? value[At(at)] : 0.0;
  };
  // The block of Y(i, k)'s entry: the P and Q rows of bus i by the angle
  // and the magnitude of bus k.
  const auto setBlock = [&](Block2& x, int entry) {
    x.v[0] = slot(J.pAngle, entry);
    x.v[1] = slot(J.pMagnitude, entry);
    x.v[2] = slot(J.qAngle, entry);
    x.v[3] = slot(J.qMagnitude, entry);
  };
  const Double4 zero{0, 0, 0, 0};
  const Index n = s.size;
  for (Index k = 0; k < n; ++k) {
    Block2 pivot{zero};
    for (int t = s.entryStart[k]; t < s.entryStart[k + 1]; ++t) {
      const Index i = At(s.entryPosition[At(t)]);
      if (i < k) {
        setBlock(f.columnWork[i], s.entry[At(t)]);
        setBlock(f.rowWork[i], s.transposed[At(t)]);
      } else if (i == k) {
        setBlock(pivot, s.entry[At(t)]);
        const Index bus = At(s.bus[k]);
        if (J.angleIndex[bus] < 0) pivot.v[0] = 1.0;
        if (J.magnitudeIndex[bus] < 0) pivot.v[3] = 1.0;
      }
    }
    // Row k of L and column k of U as a sparse triangular solve: each
    // finished U(j, k) and L(k, j), j in increasing order, is taken out of
    // the entries i of column j of L (row j of U) that lie above k. Those
    // are exactly the i < k where column k of U and row k of L have entries
    // (the elimination's fill), so no product is one with a zero block; and
    // each entry still takes its terms in increasing order, as the dot
    // products of row j and column k would.
    for (int t = s.factorStart[k]; t < s.factorStart[k + 1]; ++t) {
      const Index j = At(s.factorPosition[At(t)]);
      const Double4 u = f.columnWork[j].v;  // U(j, k)
      Double4 l;                            // L(k, j)
      SetProduct(l, f.rowWork[j].v, f.inversePivot[j].v);
      const int place = s.placeInColumn[At(t)];  // of k in column j
      for (int r = s.columnStart[j]; r < place; ++r) {
        const Index i = At(s.columnPosition[At(r)]);
        SubtractProduct(f.columnWork[i].v, f.lower[At(r)].v, u);  // L(i, j) U(j, k)
        SubtractProduct(f.rowWork[i].v, l, f.upper[At(r)].v);     // L(k, j) U(j, i)
      }
      SubtractProduct(pivot.v, l, u);
      f.lower[At(place)].v = l;
      f.upper[At(place)].v = u;
      f.rowWork[j].v = f.columnWork[j].v = zero;
    }
    if (!Invert(pivot, f.inversePivot[k])) return false;
  }
  return true;
}

}  // namespace

bool BusBlockFactors::Factorise(const std::vector<double>& value) {
  const BusBlockAnalysis& a = analysis_;
  const Structure structure{At(a.size_),           a.bus_.data(),           a.entryStart_.data(),
                            a.entry_.data(),       a.entryPosition_.data(), a.transposed_.data(),
                            a.factorStart_.data(), a.factorPosition_.data(), a.columnStart_.data(),
                            a.columnPosition_.data(), a.placeInColumn_.data(), &a.pattern_};
  return Eliminate(structure, value,
                   {lower_.data(), upper_.data(), inversePivot_.data(), rowWork_.data(),
                    columnWork_.data()});
}

void BusBlockFactors::Solve(double* b) {
  const BusBlockAnalysis& s = analysis_;
  const JacobianPattern& J = s.pattern_;
  const Index n = At(s.size_);
  std::vector<double>& y = vectorWork_;
  for (Index k = 0; k < n; ++k) {
    const Index bus = At(s.bus_[k]);
    const int angle = J.angleIndex[bus];
    const int magnitude = J.magnitudeIndex[bus];
    y[2 * k] = angle >= 0 ? b[At(angle)] : 0.0;
    y[2 * k + 1] = magnitude >= 0 ? b[At(magnitude)] : 0.0;
  }
  // L y = b by columns, then U x = y by rows from their ends: each entry
  // takes its terms in the order of the factors' positions, increasing for
  // L and decreasing for U.
  for (Index j = 0; j < n; ++j) {
    const double p = y[2 * j], q = y[2 * j + 1];
    for (int r = s.columnStart_[j]; r < s.columnStart_[j + 1]; ++r) {
      const Double4& l = lower_[At(r)].v;
      const Index i = At(s.columnPosition_[At(r)]);
      y[2 * i] -= l[0] * p + l[1] * q;
      y[2 * i + 1] -= l[2] * p + l[3] * q;
    }
  }
  for (Index j = n; j-- > 0;) {
    double p = y[2 * j], q = y[2 * j + 1];
    for (int r = s.columnStart_[j + 1]; r-- > s.columnStart_[j];) {
      const Double4& u = upper_[At(r)].v;
      const Index i = At(s.columnPosition_[At(r)]);
      p -= u[0] * y[2 * i] + u[1] * y[2 * i + 1];
      q -= u[2] * y[2 * i] + u[3] * y[2 * i + 1];
    }
    const Double4& inverse = inversePivot_[j].v;
    y[2 * j] = inverse[0] * p + inverse[1] * q;
    y[2 * j + 1] = inverse[2] * p + inverse[3] * q;
  }
  for (Index k = 0; k < n; ++k) {
    const Index bus = At(s.bus_[k]);
    if (const int angle = J.angleIndex[bus]; angle >= 0) b[At(angle)] = y[2 * k];
    if (const int magnitude = J.magnitudeIndex[bus]; magnitude >= 0) b[At(magnitude)] = y[2 * k + 1];
  }
}

}  // namespace tevo::flow
