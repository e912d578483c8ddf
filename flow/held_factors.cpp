/*
 * Factorises one Jacobian by buses, tests those factors with a trial solve, and turns to KLU where
 * they fail. The outcome stays in onBlocks_, which sends each later Solve to the matching factors.
 * Solve therefore needs a Factorise that returned true before it.
 */
#include "flow/held_factors.h"

#include <cmath>
#include <cstddef>

namespace tevo::flow {

HeldFactors::HeldFactors(const NewtonSystem& system)
    : system_(system), blocks_(system.Blocks()) {}

// The probe is J times a vector of ones: the factors must give the ones
// back, to the residual a Newton step's solve is held to.
bool HeldFactors::Factorise(std::vector<double>& jacobian) {
  const JacobianPattern& J = system_.Pattern();
  onBlocks_ = blocks_.Factorise(jacobian);
  if (onBlocks_) {
    std::vector<double> rhs(static_cast<std::size_t>(J.size), 0.0);
    for (std::size_t c = 0; c + 1 < J.columnStart.size(); ++c) {
      for (int e = J.columnStart[c]; e < J.columnStart[c + 1]; ++e) {
        rhs[static_cast<std::size_t>(J.row[static_cast<std::size_t>(e)])] +=
            jacobian[static_cast<std::size_t>(e)];
      }
    }
    std::vector<double> x = rhs, residual;
    blocks_.Solve(x);
    // The test compares J x with rhs, not x with the ones.
    onBlocks_ = SolvesWithin(J, jacobian, x.data(), rhs, residual);
    if (onBlocks_) return true;
  }
  // Kept once made, so a later fallback can refactorise on its earlier pivots.
  if (klu_ == nullptr) klu_ = std::make_unique<KluFactors>(system_.Analysis());
  return klu_->Factorise(jacobian);
}

void HeldFactors::Solve(double* b, int count) {
  if (!onBlocks_) {
    klu_->Solve(b, count);
    return;
  }
  // Makes k * size a pointer-width product; with size 3, the third right-hand side starts at b +
  // 6.
  const auto size = static_cast<std::ptrdiff_t>(system_.Pattern().size);
  for (int k = 0; k < count; ++k) blocks_.Solve(b + k * size);
}

bool SolvesWithin(const JacobianPattern& pattern, const std::vector<double>& jacobian,
                  const double* x, const std::vector<double>& rhs, std::vector<double>& residual) {
  residual = rhs;
  for (std::size_t c = 0; c + 1 < pattern.columnStart.size(); ++c) {
    for (int e = pattern.columnStart[c]; e < pattern.columnStart[c + 1]; ++e) {
      residual[static_cast<std::size_t>(pattern.row[static_cast<std::size_t>(e)])] -=
          jacobian[static_cast<std::size_t>(e)] * x[c];
    }
  }
  double largest = 0.0;
  for (const double r : rhs) largest = std::fmax(largest, std::fabs(r));
  for (const double r : residual) {
    // Negated so that a NaN residual fails too; a largest entry of 2 allows 2e-9, an all-zero rhs
    // nothing.
    if (!(std::fabs(r) <= BlockSolveResidual * largest)) return false;
  }
  return true;
}

}  // namespace tevo::flow
