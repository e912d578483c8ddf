// The Jacobian of an outage at the base case's voltages without a
// factorisation of its own: the base Jacobian's factors and a correction of
// the entries the outage changes. A branch changes the P and Q rows and the
// angle and magnitude columns of its two buses only, a block of at most
// 4 x 4, so x = J_out^-1 b takes one solve with the base factors and a
// system of that size (the Woodbury identity), after four solves per outage.
// A generator bus that loses its last generator adds an unknown (its |V|) and
// an equation (its Q): the base factors bordered by that row and column.
#pragma once

#include <array>
#include <vector>

#include "flow/jacobian_pattern.h"
#include "flow/held_factors.h"
#include "flow/newton_flow.h"
#include "grid/admittance_matrix.h"
#include "grid/branch_model.h"

namespace tevo::flow {

class OutageJacobian : public FixedJacobian {
 public:
  // base: the factors of the base Jacobian, of pattern J; they must outlive this.
  OutageJacobian(HeldFactors& base, const JacobianPattern& J);

  // The base Jacobian itself (an outage that changes no admittance).
  void Clear() { count_ = 0; }
  // The base Jacobian less the part of a branch from bus f to bus t, both
  // at the voltages v; false where the corrected matrix is singular.
  bool WithoutBranch(int f, int t, const grid::BranchAdmittance& part, const std::vector<Complex>& v);

  bool Solve(std::vector<double>& b) override;

 private:
  static constexpr int Max = 4;
  HeldFactors& base_;
  const JacobianPattern& J_;
  int count_ = 0;
  std::array<int, Max> index_{};          // the equations (and unknowns) changed
  double change_[Max][Max]{};             // the change of J in those rows and columns
  double lu_[Max][Max]{};                 // I + change * (J_base^-1 at those), factorised
  std::array<int, Max> pivot_{};
  std::vector<double> columns_;           // J_base^-1 e_index, one column per equation
};

class LoadBusJacobian : public FixedJacobian {
 public:
  // base: the factors of the base Jacobian, of pattern J; they must outlive this.
  LoadBusJacobian(HeldFactors& base, const JacobianPattern& J);

  // The Jacobian, at the voltages v, of the base case's bus kinds but with
  // the generator bus a load bus, in the unknowns' order of those kinds;
  // false where it is singular.
  bool WithLoadBus(int bus, const grid::AdmittanceMatrix& ybus, const std::vector<Complex>& v);

  bool Solve(std::vector<double>& b) override;

 private:
  HeldFactors& base_;
  const JacobianPattern& J_;
  std::size_t at_ = 0;                         // the new unknown's place: after the bus's angle
  std::vector<double> column_;                 // J_base^-1 times the new column
  std::vector<std::pair<int, double>> row_;    // the new row in the base unknowns
  double pivot_ = 0;                           // its corner less row_ J_base^-1 column
  std::vector<double> base_b_;                 // the right-hand side in the base order
};

}  // namespace tevo::flow
