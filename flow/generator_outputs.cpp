#include "flow/generator_outputs.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace tevo::flow {

namespace {

using grid::BusKind;

// Machine epsilon: the tools this shares with add it to a range so that a
// zero range does not divide by zero.
constexpr double Eps = std::numeric_limits<double>::epsilon();

}  // namespace

void ShareGeneratorOutputs(const grid::Grid& grid, std::span<const Complex> injection,
                           std::span<const BusKind> kind, const std::vector<bool>& fixed,
                           std::vector<GeneratorResult>& generators) {
  const std::size_t nb = grid.buses.size();
  // The generators that share: in service, not fixed, at a generator or
  // swing bus.
  std::vector<std::size_t> sharing;
  std::vector<int> count(nb, 0);
  std::vector<double> fixedQ(nb, 0.0), totalP(nb, 0.0);
  for (std::size_t g = 0; g < grid.generators.size(); ++g) {
    const grid::GridGenerator& gen = grid.generators[g];
    if (!gen.inService) continue;
    const std::size_t b = static_cast<std::size_t>(gen.bus);
    totalP[b] += generators[g].pg;
    if (fixed[g]) fixedQ[b] += generators[g].qg;
    if (fixed[g] || kind[b] == BusKind::Load) continue;
    sharing.push_back(g);
    ++count[b];
  }
  // First equally: the bus's Q (the injection plus the local load).
  for (const std::size_t g : sharing) {
    const std::size_t b = static_cast<std::size_t>(grid.generators[g].bus);
    // Fixed generators at the same bus keep their share.
    const double busQ = injection[b].imag() + grid.buses[b].qd - fixedQ[b];
    generators[g].qg = busQ / count[b];
  }
  // Then in proportion to the reactive ranges, an infinite limit standing
  // for the sum over the bus's generators of |Q| and their finite limits.
  std::vector<double> proxy(nb, 0.0), totalMin(nb, 0.0), totalMax(nb, 0.0), totalQ(nb, 0.0);
  for (const std::size_t g : sharing) {
    const grid::GridGenerator& gen = grid.generators[g];
    const std::size_t b = static_cast<std::size_t>(gen.bus);
    double m = std::fabs(generators[g].qg);
    if (!std::isinf(gen.qmax)) m += std::fabs(gen.qmax);
    if (!std::isinf(gen.qmin)) m += std::fabs(gen.qmin);
    proxy[b] += m;
  }
  std::vector<double> qmin(grid.generators.size()), qmax(grid.generators.size());
  for (const std::size_t g : sharing) {
    const grid::GridGenerator& gen = grid.generators[g];
    const std::size_t b = static_cast<std::size_t>(gen.bus);
    qmin[g] = std::isinf(gen.qmin) ? std::copysign(proxy[b], gen.qmin) : gen.qmin;
    qmax[g] = std::isinf(gen.qmax) ? std::copysign(proxy[b], gen.qmax) : gen.qmax;
    totalMin[b] += qmin[g];
    totalMax[b] += qmax[g];
    totalQ[b] += generators[g].qg;
  }
  for (const std::size_t g : sharing) {
    const std::size_t b = static_cast<std::size_t>(grid.generators[g].bus);
    if (count[b] < 2) continue;
    if (std::fabs(totalMax[b] - totalMin[b]) < 10 * Eps) {
      // No range at the bus: each takes the same excess over its minimum.
      generators[g].qg = qmin[g] + (totalQ[b] - totalMin[b]) / count[b];
    } else {
      generators[g].qg = qmin[g] + (totalQ[b] - totalMin[b]) / (totalMax[b] - totalMin[b] + Eps) *
                                       (qmax[g] - qmin[g]);
    }
  }
  // A swing bus's P: its first sharing generator takes the bus's P less the
  // other generators' there.
  std::vector<bool> seen(nb, false);
  for (const std::size_t g : sharing) {
    const std::size_t b = static_cast<std::size_t>(grid.generators[g].bus);
    if (kind[b] != BusKind::Swing || seen[b]) continue;
    seen[b] = true;
    generators[g].pg = injection[b].real() + grid.buses[b].pd - (totalP[b] - generators[g].pg);
  }
}

}  // namespace tevo::flow
