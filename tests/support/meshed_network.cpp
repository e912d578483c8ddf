#include "support/meshed_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "support/seeded_draw.h"

namespace tevo::testing {

namespace {

constexpr int ClusterSize = 25;  // buses of a cluster, numbered one after the other

void Append(std::string& text, const char* format, auto... values) {
  char row[160];
  const int size = std::snprintf(row, sizeof row, format, values...);
  text.append(row, static_cast<std::size_t>(size));
}

}  // namespace

MeshedCase GenerateMeshedCase(int buses, std::uint64_t seed, double linksPerBus) {
  Draw d(seed);
  const int n = std::max(buses, 2);
  const int clusters = (n + ClusterSize - 1) / ClusterSize;
  const int width = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(clusters)))));
  // Cluster c holds buses c * ClusterSize + 1 .. (c + 1) * ClusterSize (the
  // last one fewer).
  auto firstBus = [](int c) { return c * ClusterSize + 1; };
  auto size = [&](int c) { return std::min(ClusterSize, n - c * ClusterSize); };
  auto anyBus = [&](int c) { return firstBus(c) + d.Int(0, size(c) - 1); };

  struct Link {
    int from, to;
  };
  std::vector<Link> links;
  for (int c = 0; c < clusters; ++c) {
    // A random tree inside the cluster.
    for (int i = 1; i < size(c); ++i) links.push_back({firstBus(c) + d.Int(0, i - 1), firstBus(c) + i});
    // One or two links to the cluster on its left and to the one above, so
    // the clusters form a meshed grid.
    const int row = c / width;
    const int column = c % width;
    for (const int neighbour : {column > 0 ? c - 1 : -1, row > 0 ? c - width : -1}) {
      if (neighbour < 0) continue;
      const int count = d.Int(0, 9) < 3 ? 2 : 1;
      for (int i = 0; i < count; ++i) links.push_back({anyBus(neighbour), anyBus(c)});
    }
  }
  // Further links inside the clusters, to the chosen number of links per bus.
  const auto total = static_cast<std::size_t>(std::llround(linksPerBus * n));
  while (links.size() < total) {
    const int c = d.Int(0, clusters - 1);
    const int i = anyBus(c);
    const int j = anyBus(c);
    if (i != j) links.push_back({i, j});
  }

  const int swing = d.Int(1, n);
  std::string text;
  Append(text, "NBUS      %d N\r\nNLINK     %zu\r\nMeshed%d\r\n", n, links.size(), n);
  Append(text, "%d   %.4f   %.3f\r\n", swing, d.Uniform(1.0, 1.02), d.Uniform(-20.0, 20.0));
  double pending = 0.0;  // the load since the last generator
  for (int k = 1; k <= n; ++k) {
    if (k != swing && k % 3 == 0) {
      Append(text, "G Bus_%d   %.6f   %.4f\r\n", k, pending * d.Uniform(0.998, 1.002),
             d.Uniform(1.0, 1.02));
      pending = 0.0;
    } else {
      const double p = d.Uniform(0.02, 0.1);
      pending += p;
      Append(text, "L Bus_%d   %.6f   %.6f\r\n", k, -p, -p * d.Uniform(0.1, 0.4));
    }
  }
  for (std::size_t l = 0; l < links.size(); ++l) {
    const double r = d.Uniform(0.001, 0.01);
    Append(text, "Link_%zu   %d   %d   %.6f   %.6f   %.6f\r\n", l + 1, links[l].from, links[l].to, r,
           r * d.Uniform(3.0, 8.0), d.Uniform(0.0, 0.02));
  }
  return {n, static_cast<int>(links.size()), text};
}

}  // namespace tevo::testing
