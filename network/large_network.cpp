#include "network/large_network.h"

namespace tevo {

std::size_t LargeNetwork::TableBytes(std::size_t nBus, std::size_t nLink) {
  // Per bus: the tables here, the admittance rows, and the solver's arrays
  // (saved voltages, the Newton system's share). Per link: the link tables
  // and its two pairs of admittance and Newton entries.
  constexpr std::size_t PerBus = 640;
  constexpr std::size_t PerLink = 900;
  return (nBus + 1) * PerBus + (nLink + 1) * PerLink;
}

void LargeNetwork::AllocateTables() {
  const auto buses = static_cast<std::size_t>(NBus) + 1;
  const auto links = static_cast<std::size_t>(NLink) + 1;
  BusName.assign(buses, std::string());
  Sspec.assign(buses, Complex{});
  V.assign(buses, Complex{});
  Vmag.assign(buses, 0.0);
  Vang.assign(buses, 0.0);
  Pcalc.assign(buses, 0.0);
  Qcalc.assign(buses, 0.0);
  Ibus.assign(buses, Complex{});
  BusOrder.assign(buses, 0);
  LinkName.assign(links, std::string());
  LinkFrom.assign(links, 0);
  LinkTo.assign(links, 0);
  LinkR.assign(links, 0.0);
  LinkX.assign(links, 0.0);
  LinkB.assign(links, 0.0);
  LinkShunt.assign(links, Complex{});
  LinkSeries.assign(links, Complex{});
  LinkFlow.assign(links, LinkFlowRecord{});
}

}  // namespace tevo
