// SparseAdmittance: the bus admittance matrix of a large case, stored by rows
// of its nonzero entries (every linked pair and every diagonal), the columns
// of a row in increasing bus number.
#pragma once

#include <vector>

#include "network/complex.h"

namespace tevo {

struct SparseAdmittance {
  // Row k (a bus number) holds entries rowStart[k]..rowStart[k + 1] - 1.
  std::vector<int> rowStart;
  std::vector<int> column;    // bus number of each entry
  std::vector<Complex> value;

  // The entry of (k, m), which must be in the pattern.
  int Entry(int k, int m) const;
  const Complex& operator()(int k, int m) const { return value[Entry(k, m)]; }
  int Entries() const { return static_cast<int>(column.size()); }
};

struct LargeNetwork;

// Builds net.Ybus from the links, entering them in the order of their rows,
// each entry receiving the same operations as in the full matrix.
void AssembleSparseYbus(LargeNetwork& net);

}  // namespace tevo
