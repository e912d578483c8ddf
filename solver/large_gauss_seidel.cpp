/*
 * Runs the Gauss-Seidel start on a LargeNetwork by giving RunGaussSeidel an updates object whose
 * row terms are found once, before the first sweep, and then serve every bus update and the
 * closing results.
 */
#include "solver/large_gauss_seidel.h"

#include "solver/gauss_seidel_sweeps.h"
#include "solver/large_results.h"
#include "solver/sparse_terms.h"

namespace tevo {

namespace {

class SparseUpdates {
 public:
  explicit SparseUpdates(LargeNetwork& net) : net_(net), terms_(FindSparseTerms(net)) {}
  // No state here changes from sweep to sweep, but RunGaussSeidel calls it.
  void BeginSweep() {}
  void UpdateGen(int p, double alpha) { UpdateGenBusOver(net_, p, SparseRow{terms_}, alpha); }
  void UpdateLoad(int p, double alpha) { UpdateLoadBusOver(net_, p, SparseRow{terms_}, alpha); }
  void ComputeResults() {
    RectangularVoltages v(net_);
    tevo::ComputeResults(net_, terms_, v);
  }

 private:
  LargeNetwork& net_;
  const SparseTerms terms_;
};

}  // namespace

void GaussSeidelStart(LargeNetwork& net, Console& console, double Tol, int MaxIter) {
  SparseUpdates updates(net);
  RunGaussSeidel(net, console, Tol, MaxIter, updates);
}

}  // namespace tevo
