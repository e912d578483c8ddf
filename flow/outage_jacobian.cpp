#include "flow/outage_jacobian.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace tevo::flow {

OutageJacobian::OutageJacobian(HeldFactors& base, const JacobianPattern& J)
    : base_(base), J_(J), columns_(static_cast<std::size_t>(J.size) * Max) {}

bool OutageJacobian::WithoutBranch(int f, int t, const grid::BranchAdmittance& part,
                                   const std::vector<Complex>& v) {
  // The buses of the branch (one for a branch from a bus to itself) and the
  // change of the admittance between them.
  const int buses[2] = {f, t};
  const int busCount = f == t ? 1 : 2;
  const auto delta = [&](int i, int k) {
    if (f == t) return -(part.ff + part.ft + part.tf + part.tt);
    return -(i == f ? (k == f ? part.ff : part.ft) : (k == f ? part.tf : part.tt));
  };
  // The rows and columns: P and angle, then Q and magnitude, of each bus.
  struct Slot {
    int bus;
    bool magnitude;
  };
  Slot slots[Max];
  count_ = 0;
  for (int b = 0; b < busCount; ++b) {
    const std::size_t k = static_cast<std::size_t>(buses[b]);
    if (J_.angleIndex[k] >= 0) slots[count_] = {buses[b], false}, index_[static_cast<std::size_t>(count_++)] = J_.angleIndex[k];
    if (J_.magnitudeIndex[k] >= 0) slots[count_] = {buses[b], true}, index_[static_cast<std::size_t>(count_++)] = J_.magnitudeIndex[k];
  }
  // With a = V_i conj(dY_ik V_k), as the Jacobian has it: dS_i/dθ_k changes
  // by -j a (and j dS_i on the diagonal), dS_i/d|V_k| by a/|V_k| (and
  // dS_i/|V_i|), where dS_i is the sum of a over k.
  const auto a = [&](int i, int k) {
    return v[static_cast<std::size_t>(i)] * std::conj(delta(i, k) * v[static_cast<std::size_t>(k)]);
  };
  for (int r = 0; r < count_; ++r) {
    const int i = slots[r].bus;
    Complex dS(0.0, 0.0);
    for (int b = 0; b < busCount; ++b) dS += a(i, buses[b]);
    for (int c = 0; c < count_; ++c) {
      const int k = slots[c].bus;
      Complex d = a(i, k);
      Complex dAngle(d.imag(), -d.real());
      if (i == k) {
        dAngle += Complex(-dS.imag(), dS.real());
        d += dS;
      }
      const Complex entry = slots[c].magnitude ? d / std::abs(v[static_cast<std::size_t>(k)]) : dAngle;
      change_[r][c] = slots[r].magnitude ? entry.imag() : entry.real();
    }
  }
  if (count_ == 0) return true;

  // The base solves of the unit vectors of the changed equations, then
  // I + change * (those columns at the changed unknowns), factorised.
  const std::size_t n = static_cast<std::size_t>(J_.size);
  std::fill(columns_.begin(), columns_.begin() + static_cast<std::ptrdiff_t>(n * static_cast<std::size_t>(count_)), 0.0);
  for (int c = 0; c < count_; ++c) columns_[static_cast<std::size_t>(c) * n + static_cast<std::size_t>(index_[static_cast<std::size_t>(c)])] = 1.0;
  base_.Solve(columns_.data(), count_);
  for (int r = 0; r < count_; ++r) {
    for (int j = 0; j < count_; ++j) {
      double sum = r == j ? 1.0 : 0.0;
      for (int c = 0; c < count_; ++c) {
        sum += change_[r][c] * columns_[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(index_[static_cast<std::size_t>(c)])];
      }
      lu_[r][j] = sum;
    }
  }
  // Gaussian elimination with partial pivoting.
  for (int k = 0; k < count_; ++k) {
    int p = k;
    for (int r = k + 1; r < count_; ++r) {
      if (std::fabs(lu_[r][k]) > std::fabs(lu_[p][k])) p = r;
    }
    pivot_[static_cast<std::size_t>(k)] = p;
    if (!(std::fabs(lu_[p][k]) > 1e-12)) return false;
    if (p != k) {
      for (int j = 0; j < count_; ++j) std::swap(lu_[k][j], lu_[p][j]);
    }
    for (int r = k + 1; r < count_; ++r) {
      lu_[r][k] /= lu_[k][k];
      for (int j = k + 1; j < count_; ++j) lu_[r][j] -= lu_[r][k] * lu_[k][j];
    }
  }
  return true;
}

bool OutageJacobian::Solve(std::vector<double>& b) {
  base_.Solve(b);
  if (count_ == 0) return true;
  // z solves (I + change E^T W) z = change E^T y; then x = y - W z.
  double z[Max];
  for (int r = 0; r < count_; ++r) {
    double sum = 0.0;
    for (int c = 0; c < count_; ++c) sum += change_[r][c] * b[static_cast<std::size_t>(index_[static_cast<std::size_t>(c)])];
    z[r] = sum;
  }
  // The row exchanges first, as the factors were made with whole rows
  // exchanged, then the two triangles.
  for (int k = 0; k < count_; ++k) std::swap(z[k], z[pivot_[static_cast<std::size_t>(k)]]);
  for (int k = 0; k < count_; ++k) {
    for (int r = k + 1; r < count_; ++r) z[r] -= lu_[r][k] * z[k];
  }
  for (int k = count_; k-- > 0;) {
    for (int j = k + 1; j < count_; ++j) z[k] -= lu_[k][j] * z[j];
    z[k] /= lu_[k][k];
  }
  const std::size_t n = static_cast<std::size_t>(J_.size);
  for (int j = 0; j < count_; ++j) {
    const double* column = columns_.data() + static_cast<std::size_t>(j) * n;
    for (std::size_t r = 0; r < n; ++r) b[r] -= column[r] * z[j];
  }
  return true;
}

LoadBusJacobian::LoadBusJacobian(HeldFactors& base, const JacobianPattern& J)
    : base_(base), J_(J), column_(static_cast<std::size_t>(J.size)), base_b_(static_cast<std::size_t>(J.size)) {}

bool LoadBusJacobian::WithLoadBus(int bus, const grid::AdmittanceMatrix& y, const std::vector<Complex>& v) {
  const std::size_t b = static_cast<std::size_t>(bus);
  at_ = static_cast<std::size_t>(J_.angleIndex[b]) + 1;
  const Complex vb = v[b];
  const double vmb = std::abs(vb);
  // The bus's injection and, per neighbour k, a = V_b conj(Y_bk V_k) and
  // V_k conj(Y_kb V_b): dS_b/dθ_k = -j a (j S_b besides at b),
  // dS_b/d|V_k| = a/|V_k| (S_b/|V_b| besides), dS_k/d|V_b| likewise.
  Complex sb(0.0, 0.0);
  const auto entry = [&](std::size_t i, std::size_t k) {
    const auto first = y.row.begin() + y.columnStart[k];
    const auto last = y.row.begin() + y.columnStart[k + 1];
    return static_cast<std::size_t>(std::lower_bound(first, last, static_cast<int>(i)) - y.row.begin());
  };
  for (int e = y.columnStart[b]; e < y.columnStart[b + 1]; ++e) {
    const std::size_t k = static_cast<std::size_t>(y.row[static_cast<std::size_t>(e)]);
    sb += vb * std::conj(y.value[entry(b, k)] * v[k]);
  }
  std::fill(column_.begin(), column_.end(), 0.0);
  row_.clear();
  double corner = 0.0;
  for (int e = y.columnStart[b]; e < y.columnStart[b + 1]; ++e) {
    const std::size_t i = static_cast<std::size_t>(y.row[static_cast<std::size_t>(e)]);
    // The new column: the P and Q rows of bus i by |V_b|.
    Complex dMagnitude = v[i] * std::conj(y.value[static_cast<std::size_t>(e)] * vb);
    if (i == b) dMagnitude += sb;
    dMagnitude /= vmb;
    if (J_.angleIndex[i] >= 0) column_[static_cast<std::size_t>(J_.angleIndex[i])] = dMagnitude.real();
    if (J_.magnitudeIndex[i] >= 0) column_[static_cast<std::size_t>(J_.magnitudeIndex[i])] = dMagnitude.imag();
    // The new row: Q_b by the unknowns of bus i.
    Complex a = vb * std::conj(y.value[entry(b, i)] * v[i]);
    Complex dAngle(a.imag(), -a.real());
    if (i == b) {
      dAngle += Complex(-sb.imag(), sb.real());
      a += sb;
    }
    const Complex dVm = a / std::abs(v[i]);
    if (J_.angleIndex[i] >= 0) row_.push_back({J_.angleIndex[i], dAngle.imag()});
    if (J_.magnitudeIndex[i] >= 0) row_.push_back({J_.magnitudeIndex[i], dVm.imag()});
    if (i == b) corner = dVm.imag();
  }
  base_.Solve(column_);
  pivot_ = corner;
  for (const auto& [j, value] : row_) pivot_ -= value * column_[static_cast<std::size_t>(j)];
  return std::fabs(pivot_) > 1e-12;
}

bool LoadBusJacobian::Solve(std::vector<double>& b) {
  // [A c; r d] [x; y] = [f; g]: z = A^-1 f, y = (g - r z)/(d - r A^-1 c),
  // x = z - (A^-1 c) y; the new unknown and equation sit at at_.
  const std::size_t n = base_b_.size();
  std::copy(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at_), base_b_.begin());
  std::copy(b.begin() + static_cast<std::ptrdiff_t>(at_) + 1, b.end(), base_b_.begin() + static_cast<std::ptrdiff_t>(at_));
  const double g = b[at_];
  base_.Solve(base_b_);
  double y = g;
  for (const auto& [j, value] : row_) y -= value * base_b_[static_cast<std::size_t>(j)];
  y /= pivot_;
  for (std::size_t i = 0; i < n; ++i) base_b_[i] -= column_[i] * y;
  std::copy(base_b_.begin(), base_b_.begin() + static_cast<std::ptrdiff_t>(at_), b.begin());
  b[at_] = y;
  std::copy(base_b_.begin() + static_cast<std::ptrdiff_t>(at_), base_b_.end(), b.begin() + static_cast<std::ptrdiff_t>(at_) + 1);
  return true;
}

}  // namespace tevo::flow
