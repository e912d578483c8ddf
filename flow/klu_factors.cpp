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

// The settings of every analysis and factorisation. The Jacobian of a
// connected network is one irreducible block, so the block triangular form
// finds nothing to split; and its rows are all in per unit, so row scaling
// changes no pivot. Both off: 7.6 % fewer instructions in the solve of
// case1354pegase (callgrind), and |V| and angles within 1e-13 of the default
// settings on every shared case (bench/compare_builds.sh).
void Defaults(klu_common& common) {
  klu_defaults(&common);
  common.btf = 0;
  common.scale = 0;
}

void CheckMemory(const klu_common& common) {
  if (common.status == KLU_OUT_OF_MEMORY) throw std::bad_alloc();
}

}  // namespace

struct KluAnalysis::Symbolic {
  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  ~Symbolic() {
    if (symbolic != nullptr) klu_free_symbolic(&symbolic, &common);
  }
};

// KLU's interface takes the pattern and the order as plain pointers, which it
// only reads.
KluAnalysis::KluAnalysis(int size, const std::vector<int>& columnStart, const std::vector<int>& row,
                         const std::vector<int>& order)
    : symbolic_(std::make_unique<Symbolic>()),
      size_(size),
      columnStart_(const_cast<int*>(columnStart.data())),
      row_(const_cast<int*>(row.data())) {
  Defaults(symbolic_->common);
  if (size_ == 0) return;
  symbolic_->symbolic =
      klu_analyze_given(size_, columnStart_, row_, const_cast<int*>(order.data()),
                        const_cast<int*>(order.data()), &symbolic_->common);
  CheckMemory(symbolic_->common);
}

KluAnalysis::~KluAnalysis() = default;

// The numeric factors of one solve; KLU reads the symbolic analysis only.
struct KluFactors::Klu {
  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  double fullRcond = 0.0;

  ~Klu() {
    if (numeric != nullptr) klu_free_numeric(&numeric, &common);
  }
  double Rcond() {
    klu_rcond(symbolic, numeric, &common);
    return common.rcond;
  }
};

KluFactors::KluFactors(int size, const std::vector<int>& columnStart, const std::vector<int>& row,
                       const std::vector<int>& order)
    : own_(std::make_unique<KluAnalysis>(size, columnStart, row, order)),
      analysis_(*own_),
      klu_(std::make_unique<Klu>()) {
  Defaults(klu_->common);
  klu_->symbolic = analysis_.symbolic_->symbolic;
}

KluFactors::KluFactors(const KluAnalysis& analysis) : analysis_(analysis), klu_(std::make_unique<Klu>()) {
  Defaults(klu_->common);
  klu_->symbolic = analysis_.symbolic_->symbolic;
}

KluFactors::~KluFactors() = default;

bool KluFactors::Factorise(std::vector<double>& value) {
  if (analysis_.size_ == 0) return true;
  Klu& k = *klu_;
  if (k.symbolic == nullptr) return false;
  int* const Ap = analysis_.columnStart_;
  int* const Ai = analysis_.row_;
  double* const Ax = value.data();
  ++factorisations_;
  if (k.numeric != nullptr) {
    const bool refactored = klu_refactor(Ap, Ai, Ax, k.symbolic, k.numeric, &k.common) != 0;
    CheckMemory(k.common);
    if (refactored && k.common.status == KLU_OK && k.Rcond() >= RefactorDecline * k.fullRcond) {
      return true;
    }
    klu_free_numeric(&k.numeric, &k.common);
  }
  {
    const std::lock_guard<std::mutex> turn(analysis_.factoring_);
    k.numeric = klu_factor(Ap, Ai, Ax, k.symbolic, &k.common);
  }
  CheckMemory(k.common);
  if (k.numeric == nullptr || k.common.status != KLU_OK || !(k.Rcond() >= SingularCondition)) {
    if (k.numeric != nullptr) klu_free_numeric(&k.numeric, &k.common);
    return false;
  }
  k.fullRcond = k.common.rcond;
  return true;
}

void KluFactors::Solve(std::vector<double>& b) { Solve(b.data(), 1); }

void KluFactors::Solve(double* b, int count) {
  if (analysis_.size_ == 0 || count == 0) return;
  klu_solve(klu_->symbolic, klu_->numeric, analysis_.size_, count, b, &klu_->common);
}

}  // namespace tevo::flow
