// RowDerivatives: the derivatives of the injections of one position p that
// form its rows of the Newton matrix, each grouped as the formulas group it,
// for either engine. The terms of p's pairs are added in increasing q: each
// adds to the four diagonal sums (a running value each) and gives its own
// four entries of column q.
#pragma once

namespace tevo {

struct RowDerivatives {
  // The entries of column q: dP_p and dQ_p by |V_q| and by the angle of q.
  struct Column {
    double dPdV, dQdV, dPdA, dQdA;
  };

  // Vk = |V_p|; Gkk + jBkk its own admittance.
  RowDerivatives(double Vk, double Gkk, double Bkk)
      : Vk(Vk), dPdV(Vk * Gkk), dQdV((-Vk) * Bkk) {}

  // The term of pair (p, q): Vm = |V_q|, G + jB their admittance, C and S the
  // cosine and sine of their angle difference; self when q = p, which adds
  // to the magnitude sums only and has no entries of its own.
  Column Add(double Vm, double G, double B, double C, double S, bool self) {
    const double inPhase = G * C + B * S;
    const double quadrature = G * S - B * C;
    dPdV = dPdV + Vm * inPhase;
    dQdV = dQdV + Vm * quadrature;
    if (self) return {};
    dPdA = dPdA + (Vk * Vm) * (B * C - G * S);
    dQdA = dQdA + (Vk * Vm) * inPhase;
    return {Vk * inPhase, Vk * quadrature, (Vk * Vm) * quadrature, ((-Vk) * Vm) * inPhase};
  }

  double Vk;
  // The diagonal entries; dPdV and dQdV are read only for a load.
  double dPdV;
  double dQdV;
  double dPdA = 0.0;
  double dQdA = 0.0;
};

}  // namespace tevo
