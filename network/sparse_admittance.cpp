#include "network/sparse_admittance.h"

#include <algorithm>
#include <iterator>

#include "network/admittance.h"
#include "network/large_network.h"

namespace tevo {

int SparseAdmittance::Entry(int k, int m) const {
  const auto begin = column.begin() + rowStart[k];
  const auto end = column.begin() + rowStart[k + 1];
  return static_cast<int>(std::lower_bound(begin, end, m) - column.begin());
}

void AssembleSparseYbus(LargeNetwork& net) {
  const int n = net.NBus;
  SparseAdmittance& y = net.Ybus;

  // Each bus's row: itself and the far end of each of its links, sorted, a
  // bus linked twice listed once.
  std::vector<int> start(n + 2, 0);
  for (int k = 1; k <= n; ++k) start[k + 1] = 1;
  for (int l = 1; l <= net.NLink; ++l) {
    ++start[net.LinkFrom[l] + 1];
    ++start[net.LinkTo[l] + 1];
  }
  for (int k = 1; k <= n; ++k) start[k + 1] += start[k];
  std::vector<int> ends(start[n + 1]);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int k = 1; k <= n; ++k) ends[fill[k]++] = k;
  for (int l = 1; l <= net.NLink; ++l) {
    const int i = net.LinkFrom[l];
    const int j = net.LinkTo[l];
    ends[fill[i]++] = j;
    ends[fill[j]++] = i;
  }

  y.rowStart.assign(n + 2, 0);
  y.column.clear();
  y.column.reserve(ends.size());
  for (int k = 1; k <= n; ++k) {
    const auto first = ends.begin() + start[k];
    const auto last = ends.begin() + start[k + 1];
    std::sort(first, last);
    y.rowStart[k] = static_cast<int>(y.column.size());
    std::unique_copy(first, last, std::back_inserter(y.column));
  }
  y.rowStart[n + 1] = static_cast<int>(y.column.size());
  y.value.assign(y.column.size(), Complex{0.0, 0.0});

  // The links in the order of their rows, with the operations of the full
  // matrix, so every entry holds the same bits.
  auto at = [&y](int k, int m) -> Complex& { return y.value[y.Entry(k, m)]; };
  for (int l = 1; l <= net.NLink; ++l) {
    EnterLink(at, net.LinkFrom[l], net.LinkTo[l], net.LinkSeries[l], net.LinkShunt[l]);
  }
}

}  // namespace tevo
