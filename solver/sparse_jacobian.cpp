#include "solver/sparse_jacobian.h"

#include <algorithm>

#include "solver/linked_injections.h"
#include "solver/newton_system.h"
#include "solver/row_derivatives.h"

namespace tevo {

SparseJacobian FindJacobianPattern(const LargeNetwork& net, const SparseTerms& terms) {
  const int entries = terms.Entries();
  SparseJacobian J;
  J.size = NumEquations(net);
  J.columnStart.assign(J.size + 1, 0);
  J.slotPV.assign(entries, -1);
  J.slotQV.assign(entries, -1);
  J.slotPA.assign(entries, -1);
  J.slotQA.assign(entries, -1);

  // The column of position q holds the rows of the positions linked to q
  // (q itself included): its P rows, then its Q rows, each in increasing
  // position, which is increasing row. Entry e of row q is (q, p); the term
  // it serves is its mirror (p, q).
  auto addColumn = [&](int q, std::vector<int>& slotP, std::vector<int>& slotQ) {
    for (int e = terms.first[q]; e < terms.first[q + 1]; ++e) {
      const int p = terms.position[e];
      if (p < 2) continue;
      slotP[terms.mirror[e]] = static_cast<int>(J.row.size());
      J.row.push_back(PEquationRow(net, p) - 1);
    }
    for (int e = terms.first[q]; e < terms.first[q + 1]; ++e) {
      const int p = terms.position[e];
      if (p < FirstLoadPosition(net)) continue;
      slotQ[terms.mirror[e]] = static_cast<int>(J.row.size());
      J.row.push_back(QEquationRow(net, p) - 1);
    }
  };
  // The angle of each position's bus first, then its magnitude, so that
  // column j is the unknown of the bus whose equation is row j and the
  // pattern is symmetric: the ordering then keeps the fill-in low.
  int column = 0;
  for (int q = 2; q <= net.NBus; ++q) {
    addColumn(q, J.slotPA, J.slotQA);
    J.columnStart[++column] = static_cast<int>(J.row.size());
  }
  for (int q = FirstLoadPosition(net); q <= net.NBus; ++q) {
    addColumn(q, J.slotPV, J.slotQV);
    J.columnStart[++column] = static_cast<int>(J.row.size());
  }
  J.angleColumns = net.NBus - 1;
  J.value.assign(J.row.size(), 0.0);
  return J;
}

int LayoutColumn(const SparseJacobian& J, int j) {
  const int magnitudes = J.size - J.angleColumns;
  return j < J.angleColumns ? magnitudes + j + 1 : j - J.angleColumns + 1;
}

void ToLayoutOrder(const SparseJacobian& J, double* x) {
  std::rotate(x, x + J.angleColumns, x + J.size);
}

void BuildJacobian(const LargeNetwork& net, const SparseTerms& terms, AngleFunctions& trig,
                   SparseJacobian& J) {
  LinkedAngleFunctions(net, terms, trig.cosine, trig.sine);
  double* const value = J.value.data();
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    const int diagonal = terms.diagonal[p];
    RowDerivatives d(Vk, terms.G(diagonal), terms.B(diagonal));
    for (int e = terms.first[p]; e < terms.first[p + 1]; ++e) {
      const RowDerivatives::Column entry = d.Add(net.Vmag[terms.bus[e]], terms.G(e), terms.B(e),
                                                 trig.cosine[e], trig.sine[e], e == diagonal);
      if (e == diagonal || J.slotPA[e] < 0) continue;  // the swing bus has no columns
      if (J.slotPV[e] >= 0) value[J.slotPV[e]] = entry.dPdV;
      if (J.slotQV[e] >= 0) value[J.slotQV[e]] = entry.dQdV;
      value[J.slotPA[e]] = entry.dPdA;
      if (J.slotQA[e] >= 0) value[J.slotQA[e]] = entry.dQdA;
    }
    value[J.slotPA[diagonal]] = d.dPdA;
    if (J.slotQA[diagonal] >= 0) {  // a load
      value[J.slotPV[diagonal]] = d.dPdV;
      value[J.slotQV[diagonal]] = d.dQdV;
      value[J.slotQA[diagonal]] = d.dQdA;
    }
  }
}

}  // namespace tevo
