#include "solver/jacobian.h"

#include <cmath>
#include <span>

#include "network/angles.h"
#include "solver/injections.h"

namespace tevo {

namespace {

// The tables as BuildTrigTables leaves them wherever an admittance reads
// them. A pair without an admittance only ever multiplies its zero G and B
// by C and S, and such a product is a zero whose sign is all that C and S
// give it; there, while the angle difference lies within 1.5 rad, the cosine
// is positive and the sine has the sign of the difference, so entries of
// those signs stand in for the functions. Elsewhere the functions are taken.
void BuildJacobianTrigTables(Network& net, const AdmittancePattern& pattern) {
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    net.CosTable(p, p) = 1.0;
    net.SinTable(p, p) = 0.0;
    const double angleP = net.Vang[net.BusOrder[p]];
    const int* linked = pattern.Positions(p).data();
    const int* const linkedEnd = linked + pattern.Positions(p).size();
    while (linked != linkedEnd && *linked <= p) ++linked;
    for (int q = p + 1; q <= n; ++q) {
      if (linked != linkedEnd && *linked == q) {
        ++linked;
        SetTrigPair(net, p, q, angleP);
        continue;
      }
      const double angleQ = net.Vang[net.BusOrder[q]];
      const double x = DegreesToRadians(angleP - angleQ);
      if (!(std::fabs(x) <= 1.5)) {
        SetTrigPair(net, p, q, angleP);
        continue;
      }
      net.CosTable(p, q) = 1.0;
      net.CosTable(q, p) = 1.0;
      net.SinTable(p, q) = x;
      net.SinTable(q, p) = (x == 0.0) ? 0.0 : -x;  // as the sine mirrors
    }
  }
}

struct DiagonalEntries {
  double dPdV;  // read only for a load
  double dPdA;
  double dQdV;  // read only for a load
  double dQdA;
};

}  // namespace

void BuildJacobian(Network& net) { BuildJacobian(net, FindAdmittancePattern(net)); }

// Every entry is formed as the derivative formulas group it.
void BuildJacobian(Network& net, const AdmittancePattern& pattern) {
  BuildJacobianTrigTables(net, pattern);
  const int n = net.NBus;
  const int firstLoad = FirstLoadPosition(net);
  JacobianMatrix& J = net.Jacobian;

  // The four diagonal entries of the rows of position p, each a running value
  // of its own taking its terms in increasing q over the given positions.
  auto diagonal = [&](int p, std::span<const int> positions) {
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    DiagonalEntries d{Vk * net.Ybus(k, k).re, 0.0, (-Vk) * net.Ybus(k, k).im, 0.0};
    for (const int q : positions) {
      const int m = net.BusOrder[q];
      const double Vm = net.Vmag[m];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      const double inPhase = G * C + B * S;
      d.dPdV = d.dPdV + Vm * inPhase;
      d.dQdV = d.dQdV + Vm * (G * S - B * C);
      if (q == p) continue;
      d.dPdA = d.dPdA + (Vk * Vm) * (B * C - G * S);
      d.dQdA = d.dQdA + (Vk * Vm) * inPhase;
    }
    return d;
  };
  // The terms of pairs without an admittance are zeros there, and leaving a
  // zero out changes at most the sign of a zero result: such a result is
  // summed again over the full row.
  const bool patternSums = VoltagesWithinPatternBounds(net);

  for (int p = 2; p <= n; ++p) {
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    const bool load = p >= firstLoad;
    const int pRow = PEquationRow(net, p);
    const int qRow = QEquationRow(net, p);  // a load's only

    // The entries off the diagonal, every one of them.
    for (int q = 1; q <= n; ++q) {
      if (q == p) continue;
      const int m = net.BusOrder[q];
      const double Vm = net.Vmag[m];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      const double inPhase = G * C + B * S;
      const double quadrature = G * S - B * C;
      if (q >= firstLoad) {
        const int c = MagnitudeColumn(net, q);
        J(pRow, c) = Vk * inPhase;
        if (load) J(qRow, c) = Vk * quadrature;
      }
      if (q >= 2) {
        const int c = AngleColumn(net, q);
        J(pRow, c) = (Vk * Vm) * quadrature;
        if (load) J(qRow, c) = ((-Vk) * Vm) * inPhase;
      }
    }

    DiagonalEntries d = diagonal(p, patternSums ? pattern.Positions(p) : AllPositions(n));
    if (patternSums && (d.dPdA == 0.0 || (load && (d.dPdV == 0.0 || d.dQdV == 0.0 ||
                                                   d.dQdA == 0.0)))) {
      d = diagonal(p, AllPositions(n));
    }
    J(pRow, AngleColumn(net, p)) = d.dPdA;
    if (load) {
      const int c = MagnitudeColumn(net, p);
      J(pRow, c) = d.dPdV;
      J(qRow, c) = d.dQdV;
      J(qRow, AngleColumn(net, p)) = d.dQdA;
    }
  }
}

}  // namespace tevo
