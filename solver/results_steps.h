// The steps of ComputeResults, for either set of tables: the polar voltages,
// the swing injection, the losses, the link flows and the bus currents.
#pragma once

#include "network/complex.h"

namespace tevo {

template <typename Net>
void PolarVoltages(Net& net) {
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    net.Vmag[k] = ComplexAbs(net.V[k]);
    net.Vang[k] = ComplexAngle(net.V[k]);
  }
}

// The swing injection in rectangular form: V_s conj(sum of Y_sk V_k), the sum
// over row.ForEach(1, f), which calls f(q, k, Y_sk) in increasing position.
template <typename Net, typename Row>
void SwingInjection(Net& net, const Row& row) {
  const int s = net.BusOrder[1];
  net.Sspec[s] = Complex{0.0, 0.0};
  row.ForEach(1, [&](int, int k, Complex y) {
    net.Sspec[s] = ComplexAdd(net.Sspec[s], ComplexMul(y, net.V[k]));
  });
  net.Sspec[s] = ComplexConj(net.Sspec[s]);
  net.Sspec[s] = ComplexMul(net.V[s], net.Sspec[s]);
}

// The power entering a link at its bus `from`: V_from conj((V_from - V_to) y
// + V_from yc), y being the link's own series admittance.
inline Complex EndFlow(Complex vFrom, Complex vTo, Complex series, Complex shunt) {
  Complex t = ComplexSub(vFrom, vTo);
  Complex u = ComplexMul(ComplexMinusOne, series);
  t = ComplexMul(t, u);
  t = ComplexConj(t);
  u = ComplexMul(vFrom, shunt);
  u = ComplexConj(u);
  t = ComplexAdd(t, u);
  return ComplexMul(vFrom, t);
}

template <typename Net>
void LossesFlowsAndCurrents(Net& net) {
  // The losses sum the polar injections, not the swing injection.
  net.Losses = Complex{0.0, 0.0};
  for (int p = 1; p <= net.NBus; ++p) {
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
  for (int k = 1; k <= net.NBus; ++k) {
    net.Ibus[k] = ComplexConj(ComplexDiv(Complex{net.Pcalc[k], net.Qcalc[k]}, net.V[k]));
  }
}

}  // namespace tevo
