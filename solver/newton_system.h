// The layout of the Newton system, named once. Rows: the real-power equation
// of each position 2..NBus, then the reactive-power equation of each load
// position. Columns: the magnitude correction of each load position, then the
// angle correction (radians) of each position 2..NBus. The swing bus (position
// 1) has neither; a generator has no reactive-power row and no magnitude
// column. Its right-hand side is the mismatches, in the row order.
#pragma once

#include "network/network.h"
#include "solver/lu.h"

namespace tevo {

// 2 (NBus - 1) - NumGen.
inline int NumEquations(const Network& net) { return 2 * (net.NBus - 1) - net.NumGen; }

// Load positions are FirstLoadPosition(net)..NBus; the generators come before.
inline int FirstLoadPosition(const Network& net) { return net.NumGen + 2; }

inline int PEquationRow(const Network&, int p) { return p - 1; }
inline int QEquationRow(const Network& net, int p) { return (net.NBus - 1) + p - net.NumGen - 1; }

inline int MagnitudeColumn(const Network& net, int p) { return p - net.NumGen - 1; }
inline int AngleColumn(const Network& net, int p) { return (net.NBus - 1 - net.NumGen) + p - 1; }

// rhs[row] := specified - computed injection, for every equation.
inline void FillMismatches(const Network& net, EquationVector& rhs) {
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    rhs[PEquationRow(net, p)] = net.Sspec[k].re - net.Pcalc[k];
  }
  for (int p = FirstLoadPosition(net); p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    rhs[QEquationRow(net, p)] = net.Sspec[k].im - net.Qcalc[k];
  }
}

}  // namespace tevo
