#include "solver/gauss_seidel.h"

#include <cmath>

#include "solver/admittance_pattern.h"
#include "solver/dense_row.h"
#include "solver/gauss_seidel_sweeps.h"
#include "solver/results.h"

namespace tevo {

namespace {

// A bus update runs over every position, or only those with an admittance
// to the bus. A zero admittance times a finite voltage is a zero, which
// changes no sum, so both give the same bits while every voltage is finite.
bool IsFinite(Complex v) { return std::isfinite(v.re) && std::isfinite(v.im); }

// The updates of the fixed tables. The row of position p is its admittances
// only while every voltage is finite (as it is at the start of every sweep: a
// sweep that produced a non-finite voltage has a non-finite norm and is
// undone).
class DenseUpdates {
 public:
  explicit DenseUpdates(Network& net) : net_(net), pattern_(FindAdmittancePattern(net)) {}
  void BeginSweep() { allFinite_ = true; }
  void UpdateGen(int p, double alpha) {
    UpdateGenBusOver(net_, p, RowOf(p), alpha);
    Check(p);
  }
  void UpdateLoad(int p, double alpha) {
    UpdateLoadBusOver(net_, p, RowOf(p), alpha);
    Check(p);
  }
  void ComputeResults() { tevo::ComputeResults(net_, pattern_); }

 private:
  DenseRow RowOf(int p) const {
    return allFinite_ ? DenseRow{net_, pattern_.Positions(p)} : FullRow(net_);
  }
  void Check(int p) { allFinite_ = allFinite_ && IsFinite(net_.V[net_.BusOrder[p]]); }

  Network& net_;
  const AdmittancePattern pattern_;
  bool allFinite_ = true;
};

}  // namespace

double NextRandom(Network& net) { return NextRandomOf(net); }

void UpdateLoadBus(Network& net, int p, double alpha) {
  UpdateLoadBusOver(net, p, FullRow(net), alpha);
}

void UpdateGenBus(Network& net, int p, double alpha) {
  UpdateGenBusOver(net, p, FullRow(net), alpha);
}

void GaussSeidelStart(Network& net, Console& console, double Tol, int MaxIter) {
  DenseUpdates updates(net);
  RunGaussSeidel(net, console, Tol, MaxIter, updates);
}

}  // namespace tevo
