// Power injections of the present polar voltages, through the cosines and
// sines of the bus angle differences.
#pragma once

#include <array>

#include "network/network.h"
#include "solver/admittance_pattern.h"

namespace tevo {

// CosTable and SinTable of the angle differences of every pair of positions.
void BuildTrigTables(Network& net);

// The cosine and sine of the angle difference of each entry of the pattern,
// the same bits as the tables' entries. Kept by entry, in a few short arrays,
// rather than in the scattered cells of the full tables.
struct EntryFunctions {
  std::array<double, AdmittancePattern::MaxEntries> cosine;
  std::array<double, AdmittancePattern::MaxEntries> sine;
};
void FindEntryFunctions(const Network& net, const AdmittancePattern& pattern, EntryFunctions& f);

// Pcalc and Qcalc of every bus from Vmag, Vang and Ybus: over the pattern
// (which, where given, must be that of Ybus) while the voltages are within its
// bounds, else over full rows through CosTable and SinTable, which it then
// fills. The sums are the same bits either way.
void ComputeInjections(Network& net);
void ComputeInjections(Network& net, const AdmittancePattern& pattern);

}  // namespace tevo
