/*
 * Turns a grid's buses and in-service branches into the bus admittance matrix in compressed
 * columns, and multiplies such a matrix by a voltage vector. The build first fixes the pattern,
 * then finds each diagonal and adds the bus shunt to it, then adds each in-service branch's pi
 * model into four entries whose positions it records. That order matters, because the branch pass
 * searches the finished pattern and reuses the diagonals found before it.
 */
#include "grid/admittance_matrix.h"

#include <algorithm>
#include <cstddef>

namespace tevo::grid {

AdmittanceMatrix BuildAdmittance(const Grid& grid) {
  AdmittanceMatrix y;
  const int n = static_cast<int>(grid.buses.size());
  y.size = n;
  // The pattern: each column's rows, the diagonal included, sorted and made
  // unique (parallel branches share one entry); counted first, so that the
  // rows are placed in one array rather than one per bus.
  const std::size_t buses = static_cast<std::size_t>(n);
  // start[k + 1] first counts column k's rows, repeats included; the running sum below turns the
  // counts into offsets. Two buses joined by two parallel branches count 3 rows each, so start is
  // 0, 3, 6; once repeats are dropped each column keeps rows 0 and 1, and columnStart is 0, 2, 4.
  std::vector<int> start(buses + 1, 0);
  for (std::size_t k = 0; k < buses; ++k) start[k + 1] = 1;
  for (const GridBranch& b : grid.branches) {
    if (!b.inService) continue;
    ++start[static_cast<std::size_t>(b.to) + 1];
    ++start[static_cast<std::size_t>(b.from) + 1];
  }
  for (std::size_t k = 0; k < buses; ++k) start[k + 1] += start[k];
  std::vector<int> rows(static_cast<std::size_t>(start[buses]));
  std::vector<int> next(start.begin(), start.end() - 1);
  for (std::size_t k = 0; k < buses; ++k) rows[static_cast<std::size_t>(next[k]++)] = static_cast<int>(k);
  for (const GridBranch& b : grid.branches) {
    if (!b.inService) continue;
    rows[static_cast<std::size_t>(next[static_cast<std::size_t>(b.to)]++)] = b.from;
    rows[static_cast<std::size_t>(next[static_cast<std::size_t>(b.from)]++)] = b.to;
  }
  y.columnStart.assign(buses + 1, 0);
  y.row.reserve(rows.size());
  for (std::size_t k = 0; k < buses; ++k) {
    const auto first = rows.begin() + start[k];
    const auto last = rows.begin() + start[k + 1];
    std::sort(first, last);
    y.row.insert(y.row.end(), first, std::unique(first, last));
    y.columnStart[k + 1] = static_cast<int>(y.row.size());
  }
  y.value.assign(y.row.size(), Complex(0.0, 0.0));

  // Binary search for entry (i, k), relying on the sorted rows of column k. The pair must be in
  // the pattern: for an absent row this gives the place it would be inserted, not an error.
  const auto entry = [&](int i, int k) {
    const auto first = y.row.begin() + y.columnStart[static_cast<std::size_t>(k)];
    const auto last = y.row.begin() + y.columnStart[static_cast<std::size_t>(k) + 1];
    return static_cast<int>(std::lower_bound(first, last, i) - y.row.begin());
  };
  y.diagonal.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const int d = entry(k, k);
    y.diagonal[static_cast<std::size_t>(k)] = d;
    const GridBus& bus = grid.buses[static_cast<std::size_t>(k)];
    y.value[static_cast<std::size_t>(d)] += Complex(bus.gs, bus.bs);
  }
  y.branchEntries.assign(grid.branches.size(), {-1, -1, -1, -1});
  for (std::size_t e = 0; e < grid.branches.size(); ++e) {
    const GridBranch& b = grid.branches[e];
    if (!b.inService) continue;
    const BranchAdmittance a = PiModel(b);
    // Entry (i, k) lies in column k.
    const std::array<int, 4> at = {y.diagonal[static_cast<std::size_t>(b.from)], entry(b.from, b.to),
                                   entry(b.to, b.from), y.diagonal[static_cast<std::size_t>(b.to)]};
    y.branchEntries[e] = at;
    y.value[static_cast<std::size_t>(at[0])] += a.ff;
    y.value[static_cast<std::size_t>(at[1])] += a.ft;
    y.value[static_cast<std::size_t>(at[2])] += a.tf;
    y.value[static_cast<std::size_t>(at[3])] += a.tt;
  }
  return y;
}

void MultiplyAdmittance(const AdmittanceMatrix& y, const std::vector<Complex>& v,
                        std::vector<Complex>& current) {
  // This only zeroes the elements present, so current must already hold one per bus. It must not
  // be the same vector as v, which would be wiped before it is read.
  std::fill(current.begin(), current.end(), Complex(0.0, 0.0));
  for (std::size_t k = 0; k < v.size(); ++k) {
    const Complex vk = v[k];
    for (int e = y.columnStart[k]; e < y.columnStart[k + 1]; ++e) {
      current[static_cast<std::size_t>(y.row[static_cast<std::size_t>(e)])] +=
          y.value[static_cast<std::size_t>(e)] * vk;
    }
  }
}

}  // namespace tevo::grid
