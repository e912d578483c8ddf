#include "flow/klu_factors.h"

#include <klu.h>

#include <new>

namespace tevo::flow {

namespace {

// A refactorisation keeps the last full factorisation's pivot order; when
// its reciprocal condition estimate falls this far below that one's, the
// pivots are chosen again.
constexpr double RefactorDecline = 1.0e-3;
// Below this reciprocal condition estimate the matrix counts as singular.
constexpr double SingularCondition = 1.0e-20;

}  // namespace

struct KluFactors::Klu {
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

KluFactors::KluFactors(int size, std::vector<int>& columnStart, std::vector<int>& row,
                       std::vector<int>& order)
    : klu_(std::make_unique<Klu>()), size_(size), columnStart_(columnStart.data()), row_(row.data()) {
  klu_defaults(&klu_->common);
  // The Jacobian of a connected network is one irreducible block, so the
  // block triangular form finds nothing to split; and its rows are all in
  // per unit, so row scaling changes no pivot. Both off: 7.6 % fewer
  // instructions in the solve of case1354pegase (callgrind), and |V| and
  // angles within 1e-13 of the default settings on every shared case
  // (bench/compare_builds.sh).
  klu_->common.btf = 0;
  klu_->common.scale = 0;
  if (size_ == 0) return;
  klu_->symbolic =
      klu_analyze_given(size_, columnStart_, row_, order.data(), order.data(), &klu_->common);
  klu_->CheckMemory();
}

KluFactors::~KluFactors() = default;

bool KluFactors::Factorise(std::vector<double>& value) {
  if (size_ == 0) return true;
  Klu& k = *klu_;
  if (k.symbolic == nullptr) return false;
  double* const Ax = value.data();
  ++factorisations_;
  if (k.numeric != nullptr) {
    const bool refactored = klu_refactor(columnStart_, row_, Ax, k.symbolic, k.numeric, &k.common) != 0;
    k.CheckMemory();
    if (refactored && k.common.status == KLU_OK && k.Rcond() >= RefactorDecline * k.fullRcond) {
      return true;
    }
    klu_free_numeric(&k.numeric, &k.common);
  }
  k.numeric = klu_factor(columnStart_, row_, Ax, k.symbolic, &k.common);
  k.CheckMemory();
  if (k.numeric == nullptr || k.common.status != KLU_OK || !(k.Rcond() >= SingularCondition)) {
    if (k.numeric != nullptr) klu_free_numeric(&k.numeric, &k.common);
    return false;
  }
  k.fullRcond = k.common.rcond;
  return true;
}

void KluFactors::Restart() {
  if (klu_->numeric != nullptr) klu_free_numeric(&klu_->numeric, &klu_->common);
}

void KluFactors::Solve(std::vector<double>& b) {
  if (size_ == 0) return;
  klu_solve(klu_->symbolic, klu_->numeric, size_, 1, b.data(), &klu_->common);
}

}  // namespace tevo::flow
