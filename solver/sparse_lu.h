// The sparse LU of the Newton matrix of a large case, by SuiteSparse's KLU:
// the symbolic analysis (ordering) once per case, a numeric factorisation
// per step that keeps the pivots of the last full one while they stay sound.
#pragma once

#include <memory>

#include "platform/console.h"
#include "solver/lu.h"
#include "solver/sparse_jacobian.h"

namespace tevo {

class SparseLU {
 public:
  // Analyses J's pattern, which must not change afterwards.
  explicit SparseLU(SparseJacobian& J);
  ~SparseLU();
  SparseLU(const SparseLU&) = delete;
  SparseLU& operator=(const SparseLU&) = delete;

  // Factorises J's present values. A zero or tiny pivot is the singular
  // matrix: "pause in LUDCMP - singular matrix", a wait for Enter, and the
  // division-by-zero stop, which names J's first empty row by rowText.
  void Factorise(SparseJacobian& J, Console& console, const EmptyRowNaming& rowText = {});

  // b[0..size - 1] := the solution of J x = b.
  void Solve(double* b);

  // Full factorisations (with a new choice of pivots) made so far.
  int FullFactorisations() const { return fullFactorisations_; }

 private:
  struct Klu;
  std::unique_ptr<Klu> klu_;
  int size_ = 0;
  int fullFactorisations_ = 0;
};

}  // namespace tevo
