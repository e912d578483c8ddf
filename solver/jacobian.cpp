#include "solver/jacobian.h"

#include <algorithm>
#include <cmath>

#include "solver/injections.h"
#include "solver/row_derivatives.h"

namespace tevo {

// Why the signs of the Jacobian's zeros cannot reach a result.
//
// Within the pattern's bounds the term of a pair without an admittance is a
// zero (a zero G and B times finite factors). So the Jacobian writes +0 for
// such pairs and sums each diagonal over the pattern alone: it is that of the
// full formulas but for the signs of some zeros. Those signs go no further
// than the signs of zeros in the correction: the factorisation chooses
// pivots by magnitudes, compares a pivot with zero and then divides only by
// pivots that are not zero and by the largest magnitude of each row, and
// sums, differences and products of numbers that differ at most in the sign
// of a zero differ at most in the sign of a zero (infinities and NaN are made
// and passed on alike). A correction x is used only in v + s x, s > 0, on a
// voltage v that it corrects, and v + (+0) and v + (-0) are the same bits for
// every v but -0: where such a voltage is -0, the full formulas are taken.
// Nothing else reads the Jacobian but the search for an empty row, which
// compares entries with zero, and everything after a step is computed from
// the voltages, so every printed byte is that of the full formulas.

namespace {

// The rows of position p from its terms, each given as visit(q, G, B, C, S):
// the pair's admittance, the cosine and sine of its angle difference, in
// increasing q, every q with an admittance among them; RowDerivatives forms
// the entries.
template <typename ForEachTerm>
void BuildRows(Network& net, int p, ForEachTerm forEachTerm) {
  const int firstLoad = FirstLoadPosition(net);
  JacobianMatrix& J = net.Jacobian;
  const int k = net.BusOrder[p];
  const double Vk = net.Vmag[k];
  const bool load = p >= firstLoad;
  const int pRow = PEquationRow(net, p);
  const int qRow = QEquationRow(net, p);  // a load's only

  RowDerivatives d(Vk, net.Ybus(k, k).re, net.Ybus(k, k).im);
  forEachTerm([&](int q, double G, double B, double C, double S) {
    const RowDerivatives::Column entry = d.Add(net.Vmag[net.BusOrder[q]], G, B, C, S, q == p);
    if (q == p) return;
    if (q >= firstLoad) {
      const int c = MagnitudeColumn(net, q);
      J(pRow, c) = entry.dPdV;
      if (load) J(qRow, c) = entry.dQdV;
    }
    if (q >= 2) {
      const int c = AngleColumn(net, q);
      J(pRow, c) = entry.dPdA;
      if (load) J(qRow, c) = entry.dQdA;
    }
  });
  J(pRow, AngleColumn(net, p)) = d.dPdA;
  if (load) {
    const int c = MagnitudeColumn(net, p);
    J(pRow, c) = d.dPdV;
    J(qRow, c) = d.dQdV;
    J(qRow, AngleColumn(net, p)) = d.dQdA;
  }
}

// Whether a voltage that a Newton correction adds to is -0: a load's
// magnitude or the angle of a position 2..NBus.
bool SomeCorrectedVoltageIsNegativeZero(const Network& net) {
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    if (net.Vang[k] == 0.0 && std::signbit(net.Vang[k])) return true;
    if (p >= FirstLoadPosition(net) && net.Vmag[k] == 0.0 && std::signbit(net.Vmag[k])) {
      return true;
    }
  }
  return false;
}

}  // namespace

void BuildJacobian(Network& net) { BuildJacobian(net, FindAdmittancePattern(net)); }

void BuildJacobian(Network& net, const AdmittancePattern& pattern) {
  const int n = net.NBus;
  if (!VoltagesWithinPatternBounds(net) || SomeCorrectedVoltageIsNegativeZero(net)) {
    BuildTrigTables(net);
    for (int p = 2; p <= n; ++p) {
      const int k = net.BusOrder[p];
      BuildRows(net, p, [&](auto visit) {
        for (int q = 1; q <= n; ++q) {
          const Complex y = net.Ybus(k, net.BusOrder[q]);
          visit(q, y.re, y.im, net.CosTable(p, q), net.SinTable(p, q));
        }
      });
    }
    return;
  }
  const int numEq = NumEquations(net);
  for (int c = 1; c <= numEq; ++c) {
    double* column = net.Jacobian.Column(c);
    std::fill(column + 1, column + numEq + 1, 0.0);
  }
  EntryFunctions f;
  FindEntryFunctions(net, pattern, f);
  for (int p = 2; p <= n; ++p) {
    BuildRows(net, p, [&](auto visit) {
      for (int e = pattern.first[p]; e < pattern.first[p + 1]; ++e) {
        visit(pattern.position[e], pattern.G[e], pattern.B[e], f.cosine[e], f.sine[e]);
      }
    });
  }
}

}  // namespace tevo
