#include "flow/jacobian_pattern.h"

#include <amd.h>

#include <cstddef>
#include <new>

namespace tevo::flow {

JacobianPattern FindJacobianPattern(const grid::AdmittanceMatrix& ybus,
                                    std::span<const grid::BusKind> kind) {
  JacobianPattern J;
  const std::size_t n = static_cast<std::size_t>(ybus.size);
  J.angleIndex.assign(n, -1);
  J.magnitudeIndex.assign(n, -1);
  int next = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (kind[k] != grid::BusKind::Swing) J.angleIndex[k] = next++;
    if (kind[k] == grid::BusKind::Load) J.magnitudeIndex[k] = next++;
  }
  J.size = next;
  const std::size_t entries = ybus.row.size();
  J.pAngle.assign(entries, -1);
  J.qAngle.assign(entries, -1);
  J.pMagnitude.assign(entries, -1);
  J.qMagnitude.assign(entries, -1);
  J.columnStart.assign(static_cast<std::size_t>(J.size) + 1, 0);
  J.row.reserve(entries * 4);

  // The column of an unknown of bus k holds the P and Q rows of every bus i
  // with Y(i, k) in the pattern; the rows come out increasing because the
  // unknowns of each bus are numbered in bus order.
  int column = 0;
  const auto fill = [&](std::size_t k, std::vector<int>& pSlot, std::vector<int>& qSlot) {
    for (int e = ybus.columnStart[k]; e < ybus.columnStart[k + 1]; ++e) {
      const std::size_t i = static_cast<std::size_t>(ybus.row[static_cast<std::size_t>(e)]);
      if (J.angleIndex[i] >= 0) {
        pSlot[static_cast<std::size_t>(e)] = static_cast<int>(J.row.size());
        J.row.push_back(J.angleIndex[i]);
      }
      if (J.magnitudeIndex[i] >= 0) {
        qSlot[static_cast<std::size_t>(e)] = static_cast<int>(J.row.size());
        J.row.push_back(J.magnitudeIndex[i]);
      }
    }
    J.columnStart[static_cast<std::size_t>(++column)] = static_cast<int>(J.row.size());
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (J.angleIndex[k] >= 0) fill(k, J.pAngle, J.qAngle);
    if (J.magnitudeIndex[k] >= 0) fill(k, J.pMagnitude, J.qMagnitude);
  }

  // The ordering found on the buses' graph rather than on the Jacobian's:
  // a graph of half the size, and each bus's two unknowns kept side by side.
  std::vector<int>& busOrder = J.busOrder;
  busOrder.resize(n);
  if (n > 0) {
    const int status = amd_order(ybus.size, ybus.columnStart.data(), ybus.row.data(),
                                 busOrder.data(), nullptr, nullptr);
    if (status == AMD_OUT_OF_MEMORY) throw std::bad_alloc();
  }
  J.eliminationOrder.reserve(static_cast<std::size_t>(J.size));
  for (const int bus : busOrder) {
    const std::size_t k = static_cast<std::size_t>(bus);
    if (J.angleIndex[k] >= 0) J.eliminationOrder.push_back(J.angleIndex[k]);
    if (J.magnitudeIndex[k] >= 0) J.eliminationOrder.push_back(J.magnitudeIndex[k]);
  }
  return J;
}

}  // namespace tevo::flow
