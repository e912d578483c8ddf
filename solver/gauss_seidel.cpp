#include "solver/gauss_seidel.h"

#include <cmath>

#include "driver/console_routines.h"
#include "driver/run_stop.h"
#include "solver/results.h"

namespace tevo {

namespace {

constexpr double RelaxFactor = 1.0;  // the factor of every ordinary sweep
constexpr double RandomCycle = 50.0;  // every fiftieth sweep relaxes at random

// Subtracts Y_km V_m of every other bus from a, in position order.
Complex SubtractOtherCurrents(const Network& net, int p, Complex a) {
  const int k = net.BusOrder[p];
  for (int q = 1; q <= net.NBus; ++q) {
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

void UpdateLoadBus(Network& net, int p, double alpha) {
  const int k = net.BusOrder[p];
  Complex a = ComplexDiv(ComplexConj(net.Sspec[k]), ComplexConj(net.V[k]));
  a = SubtractOtherCurrents(net, p, a);
  const Complex u = ComplexDiv(a, net.Ybus(k, k));
  net.V[k] = Relax(u, net.V[k], alpha);
}

void UpdateGenBus(Network& net, int p, double alpha) {
  const int k = net.BusOrder[p];
  Complex current{0.0, 0.0};
  for (int q = 1; q <= net.NBus; ++q) {
    const int m = net.BusOrder[q];
    current = ComplexAdd(current, ComplexMul(net.Ybus(k, m), net.V[m]));
  }
  // The computed reactive power is kept; the real power is the specified one.
  Complex s = ComplexMul(net.V[k], ComplexConj(current));
  s.re = net.Sspec[k].re;
  Complex a = ComplexDiv(ComplexConj(s), ComplexConj(net.V[k]));
  a = SubtractOtherCurrents(net, p, a);
  const Complex u = ComplexDiv(a, net.Ybus(k, k));
  const Complex w = Relax(u, net.V[k], alpha);
  // Scaled back to the bus's own magnitude: only the angle moves.
  const double relaxedMagnitude = ComplexAbs(w);
  if (relaxedMagnitude == 0.0) DivisionByZeroStop();
  const double r = ComplexAbs(net.V[k]) / relaxedMagnitude;
  net.V[k].re = r * w.re;
  net.V[k].im = r * w.im;
}

void GaussSeidelStart(Network& net, Console& console, double Tol, int MaxIter) {
  const int n = net.NBus;
  BusTable<Complex> saved{};
  double bestNorm = HugeNorm;
  double cycleCount = 0.0;
  net.ConvergeNorm = HugeNorm;
  net.NewtonIter = 0;  // the sweep count shares the iteration counter

  for (int p = 1; p <= n; ++p) saved[net.BusOrder[p]] = net.V[net.BusOrder[p]];

  while (net.ConvergeNorm > Tol) {
    net.NewtonIter = net.NewtonIter + 1;
    cycleCount = cycleCount + 1.0;
    console.Write(".");
    console.Flush();
    bool randomSweep = false;
    if (cycleCount == RandomCycle) {
      cycleCount = 0.0;
      randomSweep = true;
    }
    if (net.NewtonIter > MaxIter) FatalError("Gauss Solution requires too many iterations.");

    net.ConvergeNorm = 0.0;
    for (int p = 2; p <= net.NumGen + 1; ++p) {
      const double alpha = randomSweep ? NextRandom(net) : RelaxFactor;
      UpdateGenBus(net, p, alpha);
      net.ConvergeNorm = net.ConvergeNorm + SquaredChange(net, saved, net.BusOrder[p]);
    }
    for (int p = net.NumGen + 2; p <= n; ++p) {
      const double alpha = randomSweep ? NextRandom(net) : RelaxFactor;
      UpdateLoadBus(net, p, alpha);
      net.ConvergeNorm = net.ConvergeNorm + SquaredChange(net, saved, net.BusOrder[p]);
    }
    net.ConvergeNorm = std::sqrt(net.ConvergeNorm);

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

  ComputeResults(net);
}

}  // namespace tevo
