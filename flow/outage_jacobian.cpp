#include "flow/outage_jacobian.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace tevo::flow {

OutageJacobian::OutageJacobian(KluFactors& base, const JacobianPattern& J)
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

}  // namespace tevo::flow
