/*
 * Fills a Network for the solver tests in two ways: from rows given in code, or by running the
 * sample text through the real reader. The first way sets bus values, then the solution order,
 * then the links, turning zero-based rows into the one-based tables.
 */
#include "solver/case_builder.h"

#include "network/admittance.h"
#include "network/reader.h"
#include "support/fixtures.h"
#include "support/memory_device.h"

namespace tevo::testing {

void BuildCase(Network& net, int swingBus, double swingVoltage, const std::vector<BusRow>& buses,
               const std::vector<LinkRow>& links) {
  net.NBus = static_cast<int>(buses.size());
  net.NLink = static_cast<int>(links.size());
  net.SwingBus = swingBus;
  net.NumGen = 0;
  net.Losses = Complex{};
  for (int k = 1; k <= net.NBus; ++k) {
    const BusRow& row = buses[static_cast<std::size_t>(k - 1)];
    net.Vmag[k] = 1.0;
    net.Vang[k] = 0.0;
    net.V[k] = Complex{1.0, 0.0};
    net.Ibus[k] = Complex{1.0, 0.0};
    net.Sspec[k] = Complex{row.first, row.second};
    // The whole matrix in use is cleared before the first link is entered, so a Network can be
    // filled again.
    for (int c = 1; c <= net.NBus; ++c) net.Ybus(k, c) = Complex{};
    if (k != swingBus && row.type == 'G') {
      net.Sspec[k] = Complex{row.first, 0.0};
      net.V[k] = Complex{row.second, 0.0};
      net.Vmag[k] = row.second;
      ++net.NumGen;
    }
  }
  // Comes after the loop, which gave the swing bus 1.0 like a load bus.
  net.V[swingBus] = Complex{swingVoltage, 0.0};
  net.Vmag[swingBus] = swingVoltage;

  // p runs on through both loops: with swing bus 2 and types L, L, G, L the order is 2, 3, 1, 4.
  int p = 1;
  net.BusOrder[p++] = swingBus;
  for (int k = 1; k <= net.NBus; ++k) {
    if (k != swingBus && buses[static_cast<std::size_t>(k - 1)].type == 'G') net.BusOrder[p++] = k;
  }
  for (int k = 1; k <= net.NBus; ++k) {
    if (k != swingBus && buses[static_cast<std::size_t>(k - 1)].type != 'G') net.BusOrder[p++] = k;
  }

  for (int l = 1; l <= net.NLink; ++l) {
    const LinkRow& row = links[static_cast<std::size_t>(l - 1)];
    net.LinkFrom[l] = row.from;
    net.LinkTo[l] = row.to;
    net.LinkR[l] = row.R;
    net.LinkX[l] = row.X;
    net.LinkB[l] = row.B;
    net.LinkFlow[l] = LinkFlowRecord{};
    AddLinkToYbus(net, l);
  }
}

void BuildSample(Network& net) {
  MemoryDevice device;
  Console console(device);
  InputText in(SampleText());
  ReadNetwork(net, in, console);
}

}  // namespace tevo::testing
