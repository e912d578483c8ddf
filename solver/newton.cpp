/*
 * Runs the shared Newton iteration on the fixed tables. The engine finds the admittance pattern
 * once, then each step fills the dense matrix in the network, factorises it there and turns the
 * mismatches into corrections.
 */
#include "solver/newton.h"

#include <cmath>

#include "solver/admittance_pattern.h"
#include "solver/injections.h"
#include "solver/jacobian.h"
#include "solver/lu.h"
#include "solver/newton_iteration.h"
#include "solver/results.h"

namespace tevo {

namespace {

// The fixed tables' Newton system: the dense matrix and its LU.
class DenseEngine {
 public:
  explicit DenseEngine(Network& net) : net_(net), pattern_(FindAdmittancePattern(net)) {}

  EquationVector NewRhs() const { return EquationVector{}; }
  void EvaluateInjections() { ComputeInjections(net_, pattern_); }
  void BuildJacobian() { tevo::BuildJacobian(net_, pattern_); }
  void Solve(Console& console, EquationVector& rhs) {
    const int numEq = NumEquations(net_);
    // The factors replace the matrix in net_.Jacobian, so BuildJacobian must run again before
    // another Solve.
    LUDCMP(net_.Jacobian, numEq, pivotOrder_, console,
           [this](int row) { return EmptyRowText(net_, row); });
    LUSOLVE(net_.Jacobian, numEq, pivotOrder_, rhs);
  }
  void ComputeResults() { tevo::ComputeResults(net_, pattern_); }
  // The norm alone decides, as the format says.
  static double MismatchLimit() { return HUGE_VAL; }

 private:
  Network& net_;
  const AdmittancePattern pattern_;
  // Row exchanges of the latest factorisation; LUSOLVE must apply the same ones to the right-hand
  // side.
  PivotTable pivotOrder_{};
};

}  // namespace

int NewtonRaphson(Network& net, Console& console, double Tol, int MaxIter) {
  DenseEngine engine(net);
  return RunNewtonRaphson(net, console, Tol, MaxIter, engine);
}

}  // namespace tevo
