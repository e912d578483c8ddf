#include "solver/results.h"

#include "solver/injections.h"

namespace tevo {

namespace {

// The power entering a link at its bus `from`: V_from conj((V_from - V_to) y
// + V_from yc), y being the link's own series admittance.
Complex EndFlow(Complex vFrom, Complex vTo, Complex series, Complex shunt) {
  Complex t = ComplexSub(vFrom, vTo);
  Complex u = ComplexMul(ComplexMinusOne, series);
  t = ComplexMul(t, u);
  t = ComplexConj(t);
  u = ComplexMul(vFrom, shunt);
  u = ComplexConj(u);
  t = ComplexAdd(t, u);
  return ComplexMul(vFrom, t);
}

}  // namespace

void ComputeResults(Network& net) { ComputeResults(net, FindAdmittancePattern(net)); }

void ComputeResults(Network& net, const AdmittancePattern& pattern) {
  const int n = net.NBus;

  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    net.Vmag[k] = ComplexAbs(net.V[k]);
    net.Vang[k] = ComplexAngle(net.V[k]);
  }

  ComputeInjections(net, pattern);

  // The swing injection in rectangular form: V_s conj(sum of Y_sk V_k).
  const int s = net.BusOrder[1];
  net.Sspec[s] = Complex{0.0, 0.0};
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    net.Sspec[s] = ComplexAdd(net.Sspec[s], ComplexMul(net.Ybus(s, k), net.V[k]));
  }
  net.Sspec[s] = ComplexConj(net.Sspec[s]);
  net.Sspec[s] = ComplexMul(net.V[s], net.Sspec[s]);

  // The losses sum the polar injections, not the swing injection above.
  net.Losses = Complex{0.0, 0.0};
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    net.Losses = ComplexAdd(net.Losses, Complex{net.Pcalc[k], net.Qcalc[k]});
  }

  // Each link's flows come from its own series term, so parallel links
  // between one pair of buses each carry their own share.
  for (int l = 1; l <= net.NLink; ++l) {
    const int i = net.LinkFrom[l];
    const int j = net.LinkTo[l];
    net.LinkFlow[l].Sij = EndFlow(net.V[i], net.V[j], net.LinkSeries[l], net.LinkShunt[l]);
    net.LinkFlow[l].Sji = EndFlow(net.V[j], net.V[i], net.LinkSeries[l], net.LinkShunt[l]);
  }

  // Bus currents in bus-number order; a zero voltage stops the run.
  for (int k = 1; k <= n; ++k) {
    net.Ibus[k] = ComplexConj(ComplexDiv(Complex{net.Pcalc[k], net.Qcalc[k]}, net.V[k]));
  }
}

}  // namespace tevo
