#include "flow/bus_block_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tevo::flow {

namespace {

using Index = std::size_t;

Index At(int i) { return static_cast<Index>(i); }

// Each row of p q is p's row's first entry times q's top row plus its
// second times q's bottom row: four products of a broadcast entry and a
// row, two entries at a time.
Double2 Broadcast(double x) { return Double2{x, x}; }

// x -= p q
void SubtractProduct(Block2& x, const Block2& p, const Block2& q) {
  x.top -= Broadcast(p.top[0]) * q.top + Broadcast(p.top[1]) * q.bottom;
  x.bottom -= Broadcast(p.bottom[0]) * q.top + Broadcast(p.bottom[1]) * q.bottom;
}

Block2 Product(const Block2& p, const Block2& q) {
  return {Broadcast(p.top[0]) * q.top + Broadcast(p.top[1]) * q.bottom,
          Broadcast(p.bottom[0]) * q.top + Broadcast(p.bottom[1]) * q.bottom};
}

Block2 MakeBlock(double a, double b, double c, double d) { return {Double2{a, b}, Double2{c, d}}; }

// A pivot block is taken while its determinant is at least this fraction of
// the square of its largest entry: a condition number of about 1e10 at most.
constexpr double SmallestPivot = 1e-10;

bool Invert(const Block2& m, Block2& inverse) {
  const double a = m.top[0], b = m.top[1], c = m.bottom[0], d = m.bottom[1];
  const double det = a * d - b * c;
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
  if (!std::isfinite(det) || !(std::fabs(det) > SmallestPivot * scale * scale)) return false;
  inverse = MakeBlock(d / det, -b / det, -c / det, a / det);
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
}

BusBlockFactors::BusBlockFactors(const BusBlockAnalysis& analysis)
    : analysis_(analysis),
      lower_(analysis.factorPosition_.size()),
      upper_(analysis.factorPosition_.size()),
      inversePivot_(At(analysis.size_)),
      rowWork_(At(analysis.size_)),
      columnWork_(At(analysis.size_)),
      vectorWork_(2 * At(analysis.size_)) {}

bool BusBlockFactors::Factorise(const std::vector<double>& value) {
  const BusBlockAnalysis& s = analysis_;
  const JacobianPattern& J = s.pattern_;
  const auto slot = [&](const std::vector<int>& slots, int entry) {
    const int at = slots[At(entry)];
    return at >= 0 ? value[At(at)] : 0.0;
  };
  // The block of Y(i, k)'s entry: the P and Q rows of bus i by the angle
  // and the magnitude of bus k.
  const auto block = [&](int entry) {
    return MakeBlock(slot(J.pAngle, entry), slot(J.pMagnitude, entry), slot(J.qAngle, entry),
                     slot(J.qMagnitude, entry));
  };
  const Index n = At(s.size_);
  for (Index k = 0; k < n; ++k) {
    Block2 pivot{};
    for (int t = s.entryStart_[k]; t < s.entryStart_[k + 1]; ++t) {
      const Index i = At(s.entryPosition_[At(t)]);
      if (i < k) {
        columnWork_[i] = block(s.entry_[At(t)]);
        rowWork_[i] = block(s.transposed_[At(t)]);
      } else if (i == k) {
        pivot = block(s.entry_[At(t)]);
        const Index bus = At(s.bus_[k]);
        if (J.angleIndex[bus] < 0) pivot.top[0] = 1.0;
        if (J.magnitudeIndex[bus] < 0) pivot.bottom[1] = 1.0;
      }
    }
    const int begin = s.factorStart_[k];
    const int end = s.factorStart_[k + 1];
    for (int t = begin; t < end; ++t) {
      const Index j = At(s.factorPosition_[At(t)]);
      Block2 u = columnWork_[j];
      Block2 l = rowWork_[j];
      for (int r = s.factorStart_[j]; r < s.factorStart_[j + 1]; ++r) {
        const Index i = At(s.factorPosition_[At(r)]);
        SubtractProduct(u, lower_[At(r)], columnWork_[i]);  // L(j, i) U(i, k)
        SubtractProduct(l, rowWork_[i], upper_[At(r)]);     // L(k, i) U(i, j)
      }
      columnWork_[j] = u;
      rowWork_[j] = Product(l, inversePivot_[j]);
    }
    for (int t = begin; t < end; ++t) {
      const Index j = At(s.factorPosition_[At(t)]);
      SubtractProduct(pivot, rowWork_[j], columnWork_[j]);
      lower_[At(t)] = rowWork_[j];
      upper_[At(t)] = columnWork_[j];
      rowWork_[j] = columnWork_[j] = Block2{};
    }
    if (!Invert(pivot, inversePivot_[k])) return false;
  }
  return true;
}

void BusBlockFactors::Solve(std::vector<double>& b) {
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
  // L y = b by rows, then U x = y by columns.
  for (Index k = 0; k < n; ++k) {
    double p = y[2 * k], q = y[2 * k + 1];
    for (int t = s.factorStart_[k]; t < s.factorStart_[k + 1]; ++t) {
      const Block2& l = lower_[At(t)];
      const Index j = At(s.factorPosition_[At(t)]);
      p -= l.top[0] * y[2 * j] + l.top[1] * y[2 * j + 1];
      q -= l.bottom[0] * y[2 * j] + l.bottom[1] * y[2 * j + 1];
    }
    y[2 * k] = p;
    y[2 * k + 1] = q;
  }
  for (Index k = n; k-- > 0;) {
    const Block2& inverse = inversePivot_[k];
    const double p = inverse.top[0] * y[2 * k] + inverse.top[1] * y[2 * k + 1];
    const double q = inverse.bottom[0] * y[2 * k] + inverse.bottom[1] * y[2 * k + 1];
    y[2 * k] = p;
    y[2 * k + 1] = q;
    for (int t = s.factorStart_[k]; t < s.factorStart_[k + 1]; ++t) {
      const Block2& u = upper_[At(t)];
      const Index j = At(s.factorPosition_[At(t)]);
      y[2 * j] -= u.top[0] * p + u.top[1] * q;
      y[2 * j + 1] -= u.bottom[0] * p + u.bottom[1] * q;
    }
  }
  for (Index k = 0; k < n; ++k) {
    const Index bus = At(s.bus_[k]);
    if (const int angle = J.angleIndex[bus]; angle >= 0) b[At(angle)] = y[2 * k];
    if (const int magnitude = J.magnitudeIndex[bus]; magnitude >= 0) b[At(magnitude)] = y[2 * k + 1];
  }
}

}  // namespace tevo::flow
