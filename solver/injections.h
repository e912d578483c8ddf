// Power injections of the present polar voltages, through the tabulated
// cosines and sines of the bus angle differences.
#pragma once

#include <array>

#include "network/network.h"
#include "solver/ybus_pattern.h"

namespace tevo {

// CosTable and SinTable of the angle differences, by solution positions.
void BuildTrigTables(Network& net);

// The entries of positions p and q (both halves), angleP being the angle of
// position p.
void SetTrigPair(Network& net, int p, int q, double angleP);

// While every magnitude product and every angle difference is finite, the
// term of a zero admittance in a sum is a zero, which changes no bit of a sum
// that starts at +0 (such a sum never holds -0); in any sum it can change at
// most the sign of a zero result. Outside that range full rows are summed.
bool ZeroTermsVanish(const Network& net);

// Pcalc and Qcalc of every bus from Vmag, Vang and Ybus. The sums and the
// tables visit the positions of the pattern (which must be that of Ybus);
// the table entries of pairs without an admittance are left as they were.
void ComputeInjections(Network& net);
void ComputeInjections(Network& net, const YbusPattern& pattern);

// The terms of the injection sums, entry by entry in the order of the
// pattern's rows, with what each reads of Ybus: the Newton iteration, which
// evaluates the injections some twenty times a step, keeps them in a few
// short arrays instead of the scattered cells of the full tables.
struct LinkedTerms {
  static constexpr int MaxEntries = MaxBus * MaxBus;

  std::array<int, MaxBus + 2> first{};  // row p is first[p]..first[p + 1] - 1
  std::array<int, MaxEntries> position;  // q
  std::array<int, MaxEntries> bus;       // BusOrder[q]
  std::array<int, MaxEntries> mirror;    // the entry of (q, p)
  std::array<double, MaxEntries> G;      // Ybus[BusOrder[p], BusOrder[q]]
  std::array<double, MaxEntries> B;
};

LinkedTerms FindLinkedTerms(const Network& net, const YbusPattern& pattern);

// Pcalc and Qcalc as ComputeInjections gives them, to the bit, without
// filling CosTable and SinTable: for the trials of the Newton iteration,
// whose tables nothing reads (the Jacobian builds its own, and the results
// fill them again at the end).
void ComputeInjectionsOnly(Network& net, const YbusPattern& pattern, const LinkedTerms& terms);

}  // namespace tevo
