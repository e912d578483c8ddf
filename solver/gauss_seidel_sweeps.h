// The Gauss-Seidel sweeps and bus updates, for either set of tables: the
// sweep count, the random relaxation of every fiftieth sweep, the sweep limit,
// and the undoing of a sweep that did not improve. The updates object supplies
// what depends on how Ybus is stored:
//   BeginSweep()             before the first update of a sweep;
//   UpdateGen(p, alpha)      one relaxed update of the generator at position p;
//   UpdateLoad(p, alpha)     the same for a load;
//   ComputeResults()         everything the report shows, from V.
#pragma once

#include <cmath>

#include "console/console_routines.h"
#include "console/run_stop.h"
#include "network/complex.h"
#include "network/settings.h"
#include "platform/console.h"

namespace tevo {

// The next relaxation factor of a random sweep, in [0, 1).
template <typename Net>
double NextRandomOf(Net& net) {
  net.RandomState = 134775813u * net.RandomState + 1u;  // wraps modulo 2^32
  return static_cast<double>(net.RandomState) / 4294967296.0;
}

inline constexpr double RelaxFactor = 1.0;   // the factor of every ordinary sweep
inline constexpr double RandomCycle = 50.0;  // every fiftieth sweep relaxes at random

// Sweeps until the voltage change is at most Tol or stops shrinking, one "."
// per sweep on the console; more than MaxIter sweeps end the run with
// "Gauss Solution requires too many iterations.". Ends with the results.
template <typename Net, typename Updates>
void RunGaussSeidel(Net& net, Console& console, double Tol, int MaxIter, Updates& updates) {
  const int n = net.NBus;
  auto saved = net.V;  // the voltages after the best sweep so far
  double bestNorm = HugeNorm;
  double cycleCount = 0.0;
  net.ConvergeNorm = HugeNorm;
  net.NewtonIter = 0;  // the sweep count shares the iteration counter
  net.SweepChange.clear();

  // |d|^2 of the change of bus k since the best sweep so far.
  auto squaredChange = [&](int k) {
    const Complex d = ComplexSub(net.V[k], saved[k]);
    return ComplexMul(d, ComplexConj(d)).re;
  };

  while (net.ConvergeNorm > Tol) {
    net.NewtonIter = net.NewtonIter + 1;
    cycleCount = cycleCount + 1.0;
    console.Write(".");
    bool randomSweep = false;
    if (cycleCount == RandomCycle) {
      cycleCount = 0.0;
      randomSweep = true;
    }
    if (net.NewtonIter > MaxIter) FatalError("Gauss Solution requires too many iterations.");

    net.ConvergeNorm = 0.0;
    updates.BeginSweep();
    for (int p = 2; p <= net.NumGen + 1; ++p) {
      const double alpha = randomSweep ? NextRandomOf(net) : RelaxFactor;
      updates.UpdateGen(p, alpha);
      net.ConvergeNorm = net.ConvergeNorm + squaredChange(net.BusOrder[p]);
    }
    for (int p = net.NumGen + 2; p <= n; ++p) {
      const double alpha = randomSweep ? NextRandomOf(net) : RelaxFactor;
      updates.UpdateLoad(p, alpha);
      net.ConvergeNorm = net.ConvergeNorm + squaredChange(net.BusOrder[p]);
    }
    net.ConvergeNorm = std::sqrt(net.ConvergeNorm);
    net.SweepChange.push_back(net.ConvergeNorm);

    if (net.ConvergeNorm < bestNorm) {
      bestNorm = net.ConvergeNorm;
      for (int p = 2; p <= n; ++p) saved[net.BusOrder[p]] = net.V[net.BusOrder[p]];
    } else {
      // A sweep that did not improve is undone, and a zero norm ends the loop.
      net.ConvergeNorm = 0.0;
      for (int p = 2; p <= n; ++p) net.V[net.BusOrder[p]] = saved[net.BusOrder[p]];
    }
  }
  console.WriteLn();

  updates.ComputeResults();
}

// alpha u + (1 - alpha) old, part by part.
inline Complex Relax(Complex u, Complex old, double alpha) {
  Complex w;
  w.re = alpha * u.re + (1.0 - alpha) * old.re;
  w.im = alpha * u.im + (1.0 - alpha) * old.im;
  return w;
}

// The bus updates, over a row given as row.ForEach(p, f), which calls
// f(q, m, y) for the entries y = Ybus[k, m] of position p's row in increasing
// position q (m = BusOrder[q]), row.ForEachOther(p, g), which calls g(m, y)
// for the same entries but the diagonal, and row.Diagonal(p) = Ybus[k, k].

// Subtracts Y_km V_m of every other bus of the row from a, in position order.
// A row that has its own SubtractOthers or Current (the same operations in
// the same order) computes the sum itself.
template <typename Net, typename Row>
Complex SubtractOtherCurrents(const Net& net, int p, const Row& row, Complex a) {
  if constexpr (requires { row.SubtractOthers(p, net.V.data(), a); }) {
    return row.SubtractOthers(p, net.V.data(), a);
  } else {
    row.ForEachOther(p, [&](int m, Complex y) { a = ComplexSub(a, ComplexMul(y, net.V[m])); });
    return a;
  }
}

// The sum of Y_km V_m over the whole row, in position order.
template <typename Net, typename Row>
Complex RowCurrent(const Net& net, int p, const Row& row) {
  if constexpr (requires { row.Current(p, net.V.data()); }) {
    return row.Current(p, net.V.data());
  } else {
    Complex current{0.0, 0.0};
    row.ForEach(p, [&](int, int m, Complex y) {
      current = ComplexAdd(current, ComplexMul(y, net.V[m]));
    });
    return current;
  }
}

template <typename Net, typename Row>
void UpdateLoadBusOver(Net& net, int p, const Row& row, double alpha) {
  const int k = net.BusOrder[p];
  Complex a = ComplexDiv(ComplexConj(net.Sspec[k]), ComplexConj(net.V[k]));
  a = SubtractOtherCurrents(net, p, row, a);
  const Complex u = ComplexDiv(a, row.Diagonal(p));
  net.V[k] = Relax(u, net.V[k], alpha);
}

template <typename Net, typename Row>
void UpdateGenBusOver(Net& net, int p, const Row& row, double alpha) {
  const int k = net.BusOrder[p];
  const Complex current = RowCurrent(net, p, row);
  // The computed reactive power is kept; the real power is the specified one.
  Complex s = ComplexMul(net.V[k], ComplexConj(current));
  s.re = net.Sspec[k].re;
  Complex a = ComplexDiv(ComplexConj(s), ComplexConj(net.V[k]));
  a = SubtractOtherCurrents(net, p, row, a);
  const Complex u = ComplexDiv(a, row.Diagonal(p));
  const Complex w = Relax(u, net.V[k], alpha);
  // Scaled back to the bus's own magnitude: only the angle moves.
  const double relaxedMagnitude = ComplexAbs(w);
  if (relaxedMagnitude == 0.0) DivisionByZeroStop();
  const double r = ComplexAbs(net.V[k]) / relaxedMagnitude;
  net.V[k].re = r * w.re;
  net.V[k].im = r * w.im;
}

}  // namespace tevo
