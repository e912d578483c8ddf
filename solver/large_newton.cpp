/*
 * Runs the shared Newton iteration on sparse storage. The terms, matrix pattern and LU object are
 * set up once per call; each step then refills the values, factorises them and overwrites the
 * mismatches with the corrections.
 */
#include "solver/large_newton.h"

#include <vector>

#include "network/settings.h"
#include "solver/large_results.h"
#include "solver/newton_iteration.h"
#include "solver/sparse_jacobian.h"
#include "solver/sparse_lu.h"
#include "solver/sparse_terms.h"

namespace tevo {

namespace {

class SparseEngine {
 public:
  explicit SparseEngine(LargeNetwork& net)
      : net_(net),
        terms_(FindSparseTerms(net)),
        voltages_(net),
        jacobianTrig_(terms_),
        jacobian_(FindJacobianPattern(net, terms_)),
        lu_(jacobian_) {}

  std::vector<double> NewRhs() const { return std::vector<double>(jacobian_.size + 1, 0.0); }
  void EvaluateInjections() { ComputeInjections(net_, terms_, voltages_); }
  void BuildJacobian() { tevo::BuildJacobian(net_, terms_, jacobianTrig_, jacobian_); }
  void Solve(Console& console, std::vector<double>& rhs) {
    lu_.Factorise(jacobian_, console, [this](int row) { return EmptyRowText(net_, row); });
    lu_.Solve(rhs.data() + 1);
    // The sparse columns hold angles first, but the line search reads magnitudes first. With NBus
    // = 3 and NumGen = 1, (a2, a3, m3) becomes (m3, a2, a3).
    ToLayoutOrder(jacobian_, rhs.data() + 1);
  }
  void ComputeResults() { tevo::ComputeResults(net_, terms_, voltages_); }
  static double MismatchLimit() { return LargeMismatchTol; }

 private:
  LargeNetwork& net_;
  // Declaration order matters: jacobian_ is built from terms_, and lu_ from jacobian_.
  const SparseTerms terms_;
  RectangularVoltages voltages_;
  AngleFunctions jacobianTrig_;
  SparseJacobian jacobian_;
  SparseLU lu_;
};

}  // namespace

int NewtonRaphson(LargeNetwork& net, Console& console, double Tol, int MaxIter) {
  SparseEngine engine(net);
  return RunNewtonRaphson(net, console, Tol, MaxIter, engine);
}

}  // namespace tevo
