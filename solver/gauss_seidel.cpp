#include "solver/gauss_seidel.h"

#include <cmath>
#include <span>

#include "console/console_routines.h"
#include "console/run_stop.h"
#include "solver/results.h"
#include "solver/admittance_pattern.h"

namespace tevo {

namespace {

constexpr double RelaxFactor = 1.0;  // the factor of every ordinary sweep
constexpr double RandomCycle = 50.0;  // every fiftieth sweep relaxes at random

// The positions a bus update runs over, in increasing order: every position,
// or only those with an admittance to the bus. A zero admittance times a
// finite voltage is a zero, which changes no sum, so both give the same bits
// while every voltage is finite.
using Row = std::span<const int>;

Row FullRow(const Network& net) { return AllPositions(net.NBus); }

// Subtracts Y_km V_m of every other bus of the row from a, in position order.
Complex SubtractOtherCurrents(const Network& net, int p, Row row, Complex a) {
  const int k = net.BusOrder[p];
  for (const int q : row) {
    if (q == p) continue;
    const int m = net.BusOrder[q];
    a = ComplexSub(a, ComplexMul(net.Ybus(k, m), net.V[m]));
  }
  return a;
}

// alpha u + (1 - alpha) old, part by part.
Complex Relax(Complex u, Complex old, double alpha) {
  Complex w;
  w.re = alpha * u.re + (1.0 - alpha) * old.re;
  w.im = alpha * u.im + (1.0 - alpha) * old.im;
  return w;
}

// |d|^2 of the change of bus k since the best sweep so far.
double SquaredChange(const Network& net, const BusTable<Complex>& saved, int k) {
  const Complex d = ComplexSub(net.V[k], saved[k]);
  return ComplexMul(d, ComplexConj(d)).re;
}

}  // namespace

double NextRandom(Network& net) {
  net.RandomState = 134775813u * net.RandomState + 1u;  // wraps modulo 2^32
  return static_cast<double>(net.RandomState) / 4294967296.0;
}

namespace {

void UpdateLoadBusOver(Network& net, int p, Row row, double alpha) {
  const int k = net.BusOrder[p];
  Complex a = ComplexDiv(ComplexConj(net.Sspec[k]), ComplexConj(net.V[k]));
  a = SubtractOtherCurrents(net, p, row, a);
  const Complex u = ComplexDiv(a, net.Ybus(k, k));
  net.V[k] = Relax(u, net.V[k], alpha);
}

void UpdateGenBusOver(Network& net, int p, Row row, double alpha) {
  const int k = net.BusOrder[p];
  Complex current{0.0, 0.0};
  for (const int q : row) {
    const int m = net.BusOrder[q];
    current = ComplexAdd(current, ComplexMul(net.Ybus(k, m), net.V[m]));
  }
  // The computed reactive power is kept; the real power is the specified one.
  Complex s = ComplexMul(net.V[k], ComplexConj(current));
  s.re = net.Sspec[k].re;
  Complex a = ComplexDiv(ComplexConj(s), ComplexConj(net.V[k]));
  a = SubtractOtherCurrents(net, p, row, a);
  const Complex u = ComplexDiv(a, net.Ybus(k, k));
  const Complex w = Relax(u, net.V[k], alpha);
  // Scaled back to the bus's own magnitude: only the angle moves.
  const double relaxedMagnitude = ComplexAbs(w);
  if (relaxedMagnitude == 0.0) DivisionByZeroStop();
  const double r = ComplexAbs(net.V[k]) / relaxedMagnitude;
  net.V[k].re = r * w.re;
  net.V[k].im = r * w.im;
}

bool IsFinite(Complex v) { return std::isfinite(v.re) && std::isfinite(v.im); }

}  // namespace

void UpdateLoadBus(Network& net, int p, double alpha) { UpdateLoadBusOver(net, p, FullRow(net), alpha); }

void UpdateGenBus(Network& net, int p, double alpha) { UpdateGenBusOver(net, p, FullRow(net), alpha); }

void GaussSeidelStart(Network& net, Console& console, double Tol, int MaxIter) {
  const int n = net.NBus;
  BusTable<Complex> saved{};
  double bestNorm = HugeNorm;
  double cycleCount = 0.0;
  net.ConvergeNorm = HugeNorm;
  net.NewtonIter = 0;  // the sweep count shares the iteration counter
  net.SweepChange.clear();

  for (int p = 1; p <= n; ++p) saved[net.BusOrder[p]] = net.V[net.BusOrder[p]];

  const AdmittancePattern pattern = FindAdmittancePattern(net);
  // The row of position p for the next update: its admittances only while
  // every voltage is finite (as it is at the start of every sweep: a sweep
  // that produced a non-finite voltage has a non-finite norm and is undone).
  bool allFinite = true;
  auto rowOf = [&](int p) {
    return allFinite ? pattern.Positions(p) : FullRow(net);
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
    allFinite = true;
    for (int p = 2; p <= net.NumGen + 1; ++p) {
      const double alpha = randomSweep ? NextRandom(net) : RelaxFactor;
      UpdateGenBusOver(net, p, rowOf(p), alpha);
      allFinite = allFinite && IsFinite(net.V[net.BusOrder[p]]);
      net.ConvergeNorm = net.ConvergeNorm + SquaredChange(net, saved, net.BusOrder[p]);
    }
    for (int p = net.NumGen + 2; p <= n; ++p) {
      const double alpha = randomSweep ? NextRandom(net) : RelaxFactor;
      UpdateLoadBusOver(net, p, rowOf(p), alpha);
      allFinite = allFinite && IsFinite(net.V[net.BusOrder[p]]);
      net.ConvergeNorm = net.ConvergeNorm + SquaredChange(net, saved, net.BusOrder[p]);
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

  ComputeResults(net, pattern);
}

}  // namespace tevo
