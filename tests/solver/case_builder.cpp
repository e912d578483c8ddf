#include "solver/case_builder.h"

#include "network/admittance.h"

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
    for (int c = 1; c <= net.NBus; ++c) net.Ybus(k, c) = Complex{};
    if (k != swingBus && row.type == 'G') {
      net.Sspec[k] = Complex{row.first, 0.0};
      net.V[k] = Complex{row.second, 0.0};
      net.Vmag[k] = row.second;
      ++net.NumGen;
    }
  }
  net.V[swingBus] = Complex{swingVoltage, 0.0};
  net.Vmag[swingBus] = swingVoltage;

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
  BuildCase(net, 1, 1.05,
            {{'L', 1.0793, 0.12628},
             {'G', 0.5, 1.0528},
             {'G', 0.6, 1.0733},
             {'L', -0.7, -0.7},
             {'L', -0.7, -0.7},
             {'L', -0.7, -0.7}},
            {{1, 2, 0.1, 0.2, 0.02},
             {1, 4, 0.05, 0.2, 0.02},
             {1, 5, 0.08, 0.3, 0.03},
             {2, 3, 0.05, 0.25, 0.03},
             {2, 4, 0.05, 0.1, 0.01},
             {2, 5, 0.1, 0.3, 0.02},
             {2, 6, 0.07, 0.2, 0.025},
             {3, 5, 0.12, 0.26, 0.025},
             {3, 6, 0.02, 0.1, 0.01},
             {4, 5, 0.2, 0.4, 0.04},
             {5, 6, 0.1, 0.3, 0.03}});
}

}  // namespace tevo::testing
