// The injections summed entry by entry over a list of linked terms, for either
// set of tables. Terms hold, for each row p, the entries first[p] ..
// first[p + 1] - 1 in increasing position, with the position q, the bus
// BusOrder[q], the entry of (q, p) (mirror) and the admittance G + jB.
#pragma once

#include <cmath>

#include "network/angles.h"

namespace tevo {

// The cosine and sine of each entry's angle difference, each linked pair's
// functions taken once (from the row of its lower position) and mirrored, a
// zero sine as a plain zero, the diagonal exactly 1 and 0.
template <typename Net, typename Terms, typename Buffer>
void LinkedAngleFunctions(const Net& net, const Terms& terms, Buffer& cosine, Buffer& sine) {
  for (int p = 1; p <= net.NBus; ++p) {
    const double angleP = net.Vang[net.BusOrder[p]];
    for (int e = terms.first[p]; e < terms.first[p + 1]; ++e) {
      const int q = terms.position[e];
      if (q == p) {
        cosine[e] = 1.0;
        sine[e] = 0.0;
      } else if (q > p) {
        const double x = DegreesToRadians(angleP - net.Vang[terms.bus[e]]);
        cosine[e] = std::cos(x);
        sine[e] = std::sin(x);
        cosine[terms.mirror[e]] = cosine[e];
        sine[terms.mirror[e]] = (sine[e] == 0.0) ? 0.0 : -sine[e];
      }
    }
  }
}

// Pcalc and Qcalc of every bus, the terms of each row in increasing position;
// the sums run in registers and are stored once.
template <typename Net, typename Terms, typename Buffer>
void SumLinkedInjections(Net& net, const Terms& terms, const Buffer& cosine, const Buffer& sine) {
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    double P = 0.0;
    double Q = 0.0;
    for (int e = terms.first[p]; e < terms.first[p + 1]; ++e) {
      const double G = terms.G[e];
      const double B = terms.B[e];
      const double C = cosine[e];
      const double S = sine[e];
      const double magnitudes = Vk * net.Vmag[terms.bus[e]];
      P = P + magnitudes * (G * C + B * S);
      Q = Q + magnitudes * (G * S - B * C);
    }
    net.Pcalc[k] = P;
    net.Qcalc[k] = Q;
  }
}

}  // namespace tevo
