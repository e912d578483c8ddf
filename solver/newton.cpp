#include "solver/newton.h"

#include <cmath>
#include <string>

#include "console/run_stop.h"
#include "network/angles.h"
#include "solver/injections.h"
#include "solver/jacobian.h"
#include "solver/lu.h"
#include "solver/newton_system.h"
#include "solver/results.h"
#include "solver/admittance_pattern.h"

namespace tevo {

namespace {

constexpr int HalvingTrials = 10;
constexpr int ExtensionLimit = 100;  // multiples 2..100 of the halved factor

// The sum of squared mismatches of the present injections, in the order of
// the equations.
double MismatchSum(const Network& net) {
  double total = 0.0;
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    const double d = net.Pcalc[k] - net.Sspec[k].re;
    total = total + d * d;
  }
  for (int p = FirstLoadPosition(net); p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    const double d = net.Qcalc[k] - net.Sspec[k].im;
    total = total + d * d;
  }
  return total;
}

struct SavedState {
  BusTable<double> Vmag{};
  BusTable<double> Vang{};
};

// The injections of one set of voltages, by bus number.
struct Injections {
  BusTable<double> Pcalc{};
  BusTable<double> Qcalc{};
};

void KeepInjections(const Network& net, Injections& kept) {
  kept.Pcalc = net.Pcalc;
  kept.Qcalc = net.Qcalc;
}

void RestoreInjections(Network& net, const Injections& kept) {
  net.Pcalc = kept.Pcalc;
  net.Qcalc = kept.Qcalc;
}

// Every trial starts from the voltages saved at the start of the step.
void ApplyCorrections(Network& net, const SavedState& saved, const EquationVector& x, double s) {
  for (int p = FirstLoadPosition(net); p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    net.Vmag[k] = saved.Vmag[k] + s * x[MagnitudeColumn(net, p)];
  }
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    net.Vang[k] = saved.Vang[k] + RadiansToDegrees(s * x[AngleColumn(net, p)]);
  }
}

// Halves the factor until the sum falls, then tries growing multiples of what
// is left for as long as the sum does not rise, and applies the last good one.
// That one is always the trial before the last, whose injections are handed
// back in `applied`: the voltages are the same bits, so the next step need
// not compute them again.
void LineSearch(Network& net, const AdmittancePattern& pattern, const EquationVector& x,
                double stepSize, Injections& applied) {
  SavedState saved;
  for (int k = 1; k <= net.NBus; ++k) {
    saved.Vmag[k] = net.Vmag[k];
    saved.Vang[k] = net.Vang[k];
  }
  double baseSum = MismatchSum(net);

  double trialSum = baseSum;
  int trialCount = 1;
  while (trialSum >= baseSum && trialCount <= HalvingTrials) {
    trialCount = trialCount + 1;
    stepSize = stepSize / 2.0;
    ApplyCorrections(net, saved, x, stepSize);
    KeepInjections(net, applied);
    ComputeInjectionsWithoutTables(net, pattern);
    trialSum = MismatchSum(net);
  }

  trialCount = 1;
  trialSum = baseSum;
  while (trialSum <= baseSum && trialCount < ExtensionLimit) {
    trialCount = trialCount + 1;
    baseSum = trialSum;
    ApplyCorrections(net, saved, x, trialCount * stepSize);
    KeepInjections(net, applied);
    ComputeInjectionsWithoutTables(net, pattern);
    trialSum = MismatchSum(net);
  }

  trialCount = trialCount - 1;
  ApplyCorrections(net, saved, x, trialCount * stepSize);
}

}  // namespace

int NewtonRaphson(Network& net, Console& console, double Tol, int MaxIter) {
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    net.Vmag[k] = ComplexAbs(net.V[k]);
    net.Vang[k] = ComplexAngle(net.V[k]);
  }

  const int stepX = console.WhereX();
  const int stepY = console.WhereY();

  net.ConvergeNorm = HugeNorm;
  double prevNorm = HugeNorm;
  net.NewtonIter = 0;
  net.StepNorm.clear();
  const int numEq = NumEquations(net);
  EquationVector rhs{};
  PivotTable pivotOrder{};
  const AdmittancePattern pattern = FindAdmittancePattern(net);
  Injections applied;
  bool injectionsKnown = false;  // those of the voltages the last step applied

  int stepsMade = 0;
  while (net.ConvergeNorm > Tol && net.NewtonIter < MaxIter) {
    net.NewtonIter = net.NewtonIter + 1;
    stepsMade = net.NewtonIter;
    console.GotoXY(stepX, stepY);
    console.Write("Newton Step " + std::to_string(net.NewtonIter));

    net.ConvergeNorm = 0.0;
    if (injectionsKnown) {
      RestoreInjections(net, applied);
    } else {
      ComputeInjectionsWithoutTables(net, pattern);
    }
    BuildJacobian(net, pattern);

    FillMismatches(net, rhs);
    for (int i = 1; i <= numEq; ++i) net.ConvergeNorm = net.ConvergeNorm + rhs[i] * rhs[i];

    // A norm that is not a number, or infinite, is a failure to converge,
    // never a solution; the matrix of such voltages is not factorised, so
    // its rows of NaN cannot pass for a singular matrix.
    if (!std::isfinite(net.ConvergeNorm)) {
      net.ConvergeNorm = std::sqrt(net.ConvergeNorm) / n;
      net.StepNorm.push_back(net.ConvergeNorm);
      net.NewtonIter = MaxIter;
      continue;
    }

    LUDCMP(net.Jacobian, numEq, pivotOrder, console);
    LUSOLVE(net.Jacobian, numEq, pivotOrder, rhs);

    net.ConvergeNorm = std::sqrt(net.ConvergeNorm) / n;
    net.StepNorm.push_back(net.ConvergeNorm);

    // The full correction is tried first only near the solution and while
    // the norm falls fast enough.
    double stepSize = 0.05;
    if (net.ConvergeNorm <= 1.0) {
      if (prevNorm == 0.0) DivisionByZeroStop();
      if (net.ConvergeNorm / prevNorm <= 0.9) stepSize = 2.0;
    }

    if (net.ConvergeNorm < prevNorm) {
      prevNorm = net.ConvergeNorm;
      LineSearch(net, pattern, rhs, stepSize, applied);
      injectionsKnown = true;
    } else {
      net.NewtonIter = MaxIter;  // stalled: this step's corrections are not applied
    }
  }

  for (int p = 2; p <= n; ++p) {
    const int k = net.BusOrder[p];
    const double a = DegreesToRadians(net.Vang[k]);
    net.V[k].re = net.Vmag[k] * std::cos(a);
    net.V[k].im = net.Vmag[k] * std::sin(a);
  }

  ComputeResults(net, pattern);
  return stepsMade;
}

}  // namespace tevo
