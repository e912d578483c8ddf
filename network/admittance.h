// The bus admittance matrix: each link's pi model entered into Ybus.
#pragma once

#include "network/network.h"

namespace tevo {

// Enters link l (its row already read) into Ybus: its own series term
// LinkSeries[l] = -1/(R + jX) is added to the off-diagonal pair and subtracted
// from both diagonal entries, and its charging LinkShunt[l] = 0 + jB is added
// to both diagonal entries.
void AddLinkToYbus(Network& net, int l);

}  // namespace tevo
