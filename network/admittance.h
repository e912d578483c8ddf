// The bus admittance matrix: each link's pi model entered into Ybus.
#pragma once

#include "network/large_network.h"
#include "network/network.h"

namespace tevo {

// The pi model of a link from bus i to bus j entered into a matrix whose entry
// (k, m) is at(k, m): its own series term is added to the off-diagonal pair
// and subtracted from both diagonal entries, and its charging is added to both
// diagonal entries. Each link keeps its own series term, and the off-diagonal
// pair adds it, so parallel links between the same buses sum as they should.
template <typename Entry>
void EnterLink(Entry&& at, int i, int j, Complex series, Complex shunt) {
  at(i, j) = ComplexAdd(at(i, j), series);
  at(j, i) = ComplexAdd(at(j, i), series);
  at(i, i) = ComplexSub(at(i, i), series);
  at(j, j) = ComplexSub(at(j, j), series);
  at(i, i) = ComplexAdd(at(i, i), shunt);
  at(j, j) = ComplexAdd(at(j, j), shunt);
}

// Sets link l's series term LinkSeries[l] = -1/(R + jX) and its charging
// LinkShunt[l] = 0 + jB (its row already read), and enters it into Ybus.
void AddLinkToYbus(Network& net, int l);

// A large case's link only gets its two terms here: its sparse Ybus is built
// from all links once the last row is read (AssembleSparseYbus).
void AddLinkToYbus(LargeNetwork& net, int l);

}  // namespace tevo
