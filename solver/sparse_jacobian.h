// The Newton matrix of a large case in compressed-column form. Its pattern
// (every linked pair and every diagonal, in the layout of newton_system.h) is
// found once per case; each step only writes the values.
#pragma once

#include <vector>

#include "network/large_network.h"
#include "solver/sparse_terms.h"

namespace tevo {

struct SparseJacobian {
  int size = 0;                  // NumEq
  int angleColumns = 0;          // NBus - 1: the angles' columns come first
  std::vector<int> columnStart;  // size + 1 entries, from 0
  std::vector<int> row;          // row of each entry, from 0, increasing in a column
  std::vector<double> value;

  // Where the entries of each term e = (p, q) go: the P and Q rows of
  // position p against the magnitude and the angle of position q; -1 where
  // the system has no such entry (the swing bus, a generator's Q or |V|).
  std::vector<int> slotPV;
  std::vector<int> slotQV;
  std::vector<int> slotPA;
  std::vector<int> slotQA;
};

// Its columns are the unknowns in the order of the rows' buses: the angle of
// each position 2..NBus, then the magnitude of each load position (the
// layout has the magnitudes first). LayoutColumn gives the layout's column
// (from 1) of column j (from 0), and ToLayoutOrder puts a solution x[0..size
// - 1] into the layout's order.
int LayoutColumn(const SparseJacobian& J, int j);
void ToLayoutOrder(const SparseJacobian& J, double* x);

SparseJacobian FindJacobianPattern(const LargeNetwork& net, const SparseTerms& terms);

// The derivatives of the present Vmag and Vang, with the grouping of the
// fixed tables' BuildJacobian; trig receives the functions of the angles.
void BuildJacobian(const LargeNetwork& net, const SparseTerms& terms, AngleFunctions& trig,
                   SparseJacobian& J);

}  // namespace tevo
