// The factors of one Jacobian kept for many solves, as an outage study keeps
// its base case's: by buses where they hold, KLU's where they do not (a poor
// pivot block, or a probe left with more than a trace of its right-hand
// side unmet), as a Newton step's solve chooses.
#pragma once

#include <memory>
#include <vector>

#include "flow/bus_block_factors.h"
#include "flow/jacobian_pattern.h"
#include "flow/klu_factors.h"
#include "flow/newton_flow.h"

namespace tevo::flow {

class HeldFactors {
 public:
  // On the system's shared structures, which must outlive these factors.
  explicit HeldFactors(const NewtonSystem& system);

  // Factorises these values of the system's pattern; false for a singular
  // matrix.
  bool Factorise(std::vector<double>& jacobian);
  // b := the solution of J x = b.
  void Solve(std::vector<double>& b) { Solve(b.data(), 1); }
  // The same for count right-hand sides, one after another in b.
  void Solve(double* b, int count);

 private:
  const NewtonSystem& system_;
  BusBlockFactors blocks_;
  std::unique_ptr<KluFactors> klu_;
  bool onBlocks_ = false;
};

// The largest residual a solve by the buses' factors may leave, relative to
// the largest entry of its right-hand side.
inline constexpr double BlockSolveResidual = 1e-9;

// Whether x solves J x = rhs to a residual of at most BlockSolveResidual of
// rhs's largest entry; residual is room the check uses.
bool SolvesWithin(const JacobianPattern& pattern, const std::vector<double>& jacobian,
                  const double* x, const std::vector<double>& rhs, std::vector<double>& residual);

}  // namespace tevo::flow
