// The bus admittance matrix of a grid in compressed columns, and where each
// branch's four entries lie in it, so that a change of one branch (an
// outage, a tap) touches only those.
#pragma once

#include <array>
#include <vector>

#include "grid/branch_model.h"
#include "grid/grid.h"

namespace tevo::grid {

struct AdmittanceMatrix {
  int size = 0;                  // buses
  std::vector<int> columnStart;  // size + 1 entries
  std::vector<int> row;          // rows increasing within each column
  std::vector<Complex> value;
  std::vector<int> diagonal;     // the entry of (k, k) for each bus k
  // Per branch (file row order): the entries of (f,f), (f,t), (t,f), (t,t);
  // -1 for a branch out of service.
  std::vector<std::array<int, 4>> branchEntries;
};

// The pattern holds every diagonal and every pair of buses joined by a
// branch in service; parallel branches add into one entry.
AdmittanceMatrix BuildAdmittance(const Grid& grid);

// current := Ybus v, the current injected at each bus.
void MultiplyAdmittance(const AdmittanceMatrix& y, const std::vector<Complex>& v,
                        std::vector<Complex>& current);

}  // namespace tevo::grid
