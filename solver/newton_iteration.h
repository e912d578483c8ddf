// The polar Newton-Raphson iteration and its line search, for either set of
// tables. The engine supplies what depends on how the matrices are stored:
//   NewRhs()              a vector indexed from 1 with room for every equation;
//   EvaluateInjections()  Pcalc and Qcalc of the present Vmag and Vang;
//   BuildJacobian()       the Newton matrix of the present voltages;
//   Solve(console, rhs)   rhs[1..NumEq] := the solution of J x = rhs, a
//                         singular matrix ending the run (an empty row named
//                         by EmptyRowText, solver/newton_system.h);
//   ComputeResults()      everything the report shows, from V;
//   MismatchLimit()       the largest mismatch of one equation that a
//                         solution may leave besides its norm's tolerance.
#pragma once

#include <cmath>
#include <string>

#include "console/run_stop.h"
#include "network/angles.h"
#include "network/settings.h"
#include "platform/console.h"
#include "solver/newton_system.h"

namespace tevo {

namespace newton_detail {

inline constexpr int HalvingTrials = 10;
inline constexpr int ExtensionLimit = 100;  // multiples 2..100 of the halved factor

// The sum of squared mismatches of the present injections, in the order of
// the equations.
template <typename Net>
double MismatchSum(const Net& net) {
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

// The largest |mismatch| of one equation in rhs and its bus (the swing bus
// when there are no equations).
template <typename Net, typename Vector>
void FindLargestMismatch(Net& net, const Vector& rhs) {
  net.LargestMismatch = 0.0;
  net.LargestMismatchBus = net.BusOrder[1];
  const auto consider = [&](int row, int p) {
    const double m = std::abs(rhs[row]);
    if (m > net.LargestMismatch) {
      net.LargestMismatch = m;
      net.LargestMismatchBus = net.BusOrder[p];
    }
  };
  for (int p = 2; p <= net.NBus; ++p) consider(PEquationRow(net, p), p);
  for (int p = FirstLoadPosition(net); p <= net.NBus; ++p) consider(QEquationRow(net, p), p);
}

template <typename Net>
struct SavedState {
  decltype(Net::Vmag) Vmag{};
  decltype(Net::Vang) Vang{};
};

// Every trial starts from the voltages saved at the start of the step.
template <typename Net, typename Vector>
void ApplyCorrections(Net& net, const SavedState<Net>& saved, const Vector& x, double s) {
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
// The voltages at the start of the step are kept in saved, whose tables the
// caller provides once for all steps.
template <typename Net, typename Engine, typename Vector>
void LineSearch(Net& net, Engine& engine, const Vector& x, double stepSize,
                SavedState<Net>& saved) {
  saved.Vmag = net.Vmag;
  saved.Vang = net.Vang;
  double baseSum = MismatchSum(net);

  double trialSum = baseSum;
  int trialCount = 1;
  while (trialSum >= baseSum && trialCount <= HalvingTrials) {
    trialCount = trialCount + 1;
    stepSize = stepSize / 2.0;
    ApplyCorrections(net, saved, x, stepSize);
    engine.EvaluateInjections();
    trialSum = MismatchSum(net);
  }

  trialCount = 1;
  trialSum = baseSum;
  while (trialSum <= baseSum && trialCount < ExtensionLimit) {
    trialCount = trialCount + 1;
    baseSum = trialSum;
    ApplyCorrections(net, saved, x, trialCount * stepSize);
    engine.EvaluateInjections();
    trialSum = MismatchSum(net);
  }

  trialCount = trialCount - 1;
  ApplyCorrections(net, saved, x, trialCount * stepSize);
}

}  // namespace newton_detail

// Solves from V until the mismatch norm is at most Tol (and no equation's
// mismatch is above the engine's limit), stops falling, or MaxIter steps are
// reached; shows "Newton Step n" at one place on the screen.
// Writes the final voltages into V and ends with the engine's results.
// Returns the steps made (the last n shown), which NewtonIter no longer holds
// when a stall has set it to MaxIter.
template <typename Net, typename Engine>
int RunNewtonRaphson(Net& net, Console& console, double Tol, int MaxIter, Engine& engine) {
  using namespace newton_detail;
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    net.Vmag[k] = ComplexAbs(net.V[k]);
    net.Vang[k] = ComplexAngle(net.V[k]);
  }

  const int stepX = console.WhereX();
  const int stepY = console.WhereY();

  net.ConvergeNorm = HugeNorm;
  net.LargestMismatch = HugeNorm;
  const double mismatchLimit = engine.MismatchLimit();
  const auto unsolved = [&] {
    return net.ConvergeNorm > Tol || net.LargestMismatch > mismatchLimit;
  };
  double prevNorm = HugeNorm;
  net.NewtonIter = 0;
  net.Factorisations = 0;
  net.StepNorm.clear();
  const int numEq = NumEquations(net);
  // Every table the loop writes is sized here: no step allocates (but for
  // the factors of a full factorisation, which the sparse LU makes anew).
  net.StepNorm.reserve(static_cast<std::size_t>(MaxIter > 0 ? MaxIter : 0));
  auto rhs = engine.NewRhs();
  SavedState<Net> saved{net.Vmag, net.Vang};

  int stepsMade = 0;
  while (unsolved() && net.NewtonIter < MaxIter) {
    net.NewtonIter = net.NewtonIter + 1;
    stepsMade = net.NewtonIter;
    console.GotoXY(stepX, stepY);
    console.Write("Newton Step " + std::to_string(net.NewtonIter));

    net.ConvergeNorm = 0.0;
    engine.EvaluateInjections();
    engine.BuildJacobian();

    FillMismatches(net, rhs);
    for (int i = 1; i <= numEq; ++i) net.ConvergeNorm = net.ConvergeNorm + rhs[i] * rhs[i];
    FindLargestMismatch(net, rhs);

    // A norm that is not a number, or infinite, is a failure to converge,
    // never a solution; the matrix of such voltages is not factorised, so
    // its rows of NaN cannot pass for a singular matrix.
    if (!std::isfinite(net.ConvergeNorm)) {
      net.ConvergeNorm = std::sqrt(net.ConvergeNorm) / n;
      net.StepNorm.push_back(net.ConvergeNorm);
      net.NewtonIter = MaxIter;
      continue;
    }

    net.ConvergeNorm = std::sqrt(net.ConvergeNorm) / n;
    // A case solved before its first step is accepted as it is: its matrix
    // need not be factorisable (a bus reached only through a resistive link
    // has an empty row at the flat start).
    if (net.NewtonIter == 1 && !unsolved()) {
      net.StepNorm.push_back(net.ConvergeNorm);
      break;
    }
    engine.Solve(console, rhs);
    ++net.Factorisations;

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
      LineSearch(net, engine, rhs, stepSize, saved);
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

  engine.ComputeResults();
  return stepsMade;
}

}  // namespace tevo
