// The Newton system of the full model: the unknowns and equations of each
// bus side by side (the angle and P of every bus but a swing bus, then the
// magnitude and Q of every load bus), and the Jacobian's compressed-column
// pattern, fixed for a given set of bus kinds, with the place of each of its
// values for each entry of the admittance matrix.
#pragma once

#include <span>
#include <vector>

#include "grid/admittance_matrix.h"
#include "grid/grid.h"

namespace tevo::flow {

struct JacobianPattern {
  int size = 0;
  std::vector<int> angleIndex;      // per bus: the unknown of its angle (= its P row), or -1
  std::vector<int> magnitudeIndex;  // per bus: its |V| unknown (= its Q row), or -1
  std::vector<int> columnStart;     // size + 1 entries
  std::vector<int> row;
  // Per entry of the admittance matrix Y(i, k): the values of dP_i and dQ_i
  // by the angle and the magnitude of bus k; -1 where the system has none.
  std::vector<int> pAngle, qAngle, pMagnitude, qMagnitude;
  // The buses in a minimum degree order of the admittance pattern, and the
  // order in which to eliminate the unknowns: each bus's together, in that.
  std::vector<int> busOrder;
  std::vector<int> eliminationOrder;
};

JacobianPattern FindJacobianPattern(const grid::AdmittanceMatrix& ybus,
                                    std::span<const grid::BusKind> kind);

}  // namespace tevo::flow
