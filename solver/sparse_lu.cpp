#include "solver/sparse_lu.h"

#include <klu.h>

#include <new>
#include <string>
#include <vector>

#include "solver/lu.h"

namespace tevo {

namespace {

// A refactorisation keeps the pivot order of the last full factorisation;
// when its estimate of the reciprocal condition falls this far below that of
// the full one, the pivots no longer suit the values and are chosen again.
constexpr double RefactorDecline = 1.0e-3;

// The first row (from 1) of J with no nonzero entry, or 0.
int FirstEmptyRow(const SparseJacobian& J) {
  std::vector<bool> filled(static_cast<std::size_t>(J.size), false);
  for (std::size_t e = 0; e < J.value.size(); ++e) {
    if (J.value[e] != 0.0) filled[static_cast<std::size_t>(J.row[e])] = true;
  }
  for (int i = 0; i < J.size; ++i) {
    if (!filled[static_cast<std::size_t>(i)]) return i + 1;
  }
  return 0;
}

}  // namespace

struct SparseLU::Klu {
  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  double fullRcond = 0.0;

  ~Klu() {
    if (numeric != nullptr) klu_free_numeric(&numeric, &common);
    if (symbolic != nullptr) klu_free_symbolic(&symbolic, &common);
  }
  void CheckMemory() const {
    if (common.status == KLU_OUT_OF_MEMORY) throw std::bad_alloc();
  }
  double Rcond() {
    klu_rcond(symbolic, numeric, &common);
    return common.rcond;
  }
};

SparseLU::SparseLU(SparseJacobian& J) : klu_(std::make_unique<Klu>()), size_(J.size) {
  klu_defaults(&klu_->common);
  // A connected network's Newton matrix is one irreducible block, so the
  // block triangular form finds nothing and leaves the ordering as it is;
  // its search is left out. The row scaling stays: without it the pivots
  // and so the last bits change, and near a tolerance that moves results.
  klu_->common.btf = 0;
  if (size_ == 0) return;
  klu_->symbolic = klu_analyze(size_, J.columnStart.data(), J.row.data(), &klu_->common);
  klu_->CheckMemory();
}

SparseLU::~SparseLU() = default;

void SparseLU::Factorise(SparseJacobian& J, Console& console, const EmptyRowNaming& rowText) {
  if (size_ == 0) return;
  Klu& k = *klu_;
  int* const Ap = J.columnStart.data();
  int* const Ai = J.row.data();
  double* const Ax = J.value.data();
  if (k.numeric != nullptr) {
    const bool refactored = klu_refactor(Ap, Ai, Ax, k.symbolic, k.numeric, &k.common) != 0;
    k.CheckMemory();
    if (refactored && k.common.status == KLU_OK && k.Rcond() >= RefactorDecline * k.fullRcond) {
      return;
    }
    klu_free_numeric(&k.numeric, &k.common);
  }
  k.numeric = klu_factor(Ap, Ai, Ax, k.symbolic, &k.common);
  k.CheckMemory();
  ++fullFactorisations_;
  if (k.numeric == nullptr || k.common.status != KLU_OK || !(k.Rcond() >= TinyPivot)) {
    const int row = FirstEmptyRow(J);
    SingularMatrixStop(console, rowText && row != 0 ? rowText(row) : std::string());
  }
  k.fullRcond = k.common.rcond;
}

void SparseLU::Solve(double* b) {
  if (size_ == 0) return;
  klu_solve(klu_->symbolic, klu_->numeric, size_, 1, b, &klu_->common);
}

}  // namespace tevo
