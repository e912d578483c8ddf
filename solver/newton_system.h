// The layout of the Newton system, named once, for either set of tables.
// Rows: the real-power equation of each position 2..NBus, then the
// reactive-power equation of each load position. Columns: the magnitude
// correction of each load position, then the angle correction (radians) of
// each position 2..NBus. The swing bus (position 1) has neither; a generator
// has no reactive-power row and no magnitude column. Its right-hand side is
// the mismatches, in the row order. Rows and columns count from 1.
#pragma once

#include <string>

#include "network/input_location.h"

namespace tevo {

// 2 (NBus - 1) - NumGen.
template <typename Net>
int NumEquations(const Net& net) {
  return 2 * (net.NBus - 1) - net.NumGen;
}

// Load positions are FirstLoadPosition(net)..NBus; the generators come before.
template <typename Net>
int FirstLoadPosition(const Net& net) {
  return net.NumGen + 2;
}

template <typename Net>
int PEquationRow(const Net&, int p) {
  return p - 1;
}
template <typename Net>
int QEquationRow(const Net& net, int p) {
  return (net.NBus - 1) + p - net.NumGen - 1;
}

template <typename Net>
int MagnitudeColumn(const Net& net, int p) {
  return p - net.NumGen - 1;
}
template <typename Net>
int AngleColumn(const Net& net, int p) {
  return (net.NBus - 1 - net.NumGen) + p - 1;
}

// rhs[row] := specified - computed injection, for every equation.
template <typename Net, typename Vector>
void FillMismatches(const Net& net, Vector& rhs) {
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    rhs[PEquationRow(net, p)] = net.Sspec[k].re - net.Pcalc[k];
  }
  for (int p = FirstLoadPosition(net); p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    rhs[QEquationRow(net, p)] = net.Sspec[k].im - net.Qcalc[k];
  }
}

// The line of the singular stop that names the equation of an empty row.
template <typename Net>
std::string EmptyRowText(const Net& net, int row) {
  const bool p = row <= net.NBus - 1;
  const int position = p ? row + 1 : row - (net.NBus - 1) + net.NumGen + 1;
  const int k = net.BusOrder[position];
  return std::string("  the Newton matrix has no entry in the row of the ") + (p ? "P" : "Q") +
         " equation of bus " + std::to_string(k) + " (" +
         VisibleText(net.BusName[k], net.BusName[k].size()) + ")";
}

}  // namespace tevo
