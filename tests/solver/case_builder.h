// Networks built in code for the solver tests: the tables a reader would
// leave behind (flat start, solution order, Ybus), without an input file.
#pragma once

#include <vector>

#include "network/network.h"

namespace tevo::testing {

// A bus row: type 'L' (first = P, second = Q) or 'G' (first = P, second =
// |V|). The swing bus's row gives its P and Q whatever its type says.
struct BusRow {
  char type;
  double first;
  double second;
};

struct LinkRow {
  int from;
  int to;
  double R;
  double X;
  double B;
};

// Fills net: bus k is buses[k - 1]; solution order swing bus, generator buses
// and load buses, each in row order; links entered into Ybus in row order.
void BuildCase(Network& net, int swingBus, double swingVoltage, const std::vector<BusRow>& buses,
               const std::vector<LinkRow>& links);

// The six-bus sample (examples/SAMPLE.PRN), as the reader leaves it.
void BuildSample(Network& net);

}  // namespace tevo::testing
