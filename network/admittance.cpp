#include "network/admittance.h"

namespace tevo {

void AddLinkToYbus(Network& net, int l) {
  const int i = net.LinkFrom[l];
  const int j = net.LinkTo[l];
  const Complex z{net.LinkR[l], net.LinkX[l]};
  // Each link keeps its own series term, and the off-diagonal pair adds it,
  // so parallel links between the same buses sum as they should.
  net.LinkSeries[l] = ComplexDiv(ComplexMinusOne, z);
  net.Ybus(i, j) = ComplexAdd(net.Ybus(i, j), net.LinkSeries[l]);
  net.Ybus(j, i) = ComplexAdd(net.Ybus(j, i), net.LinkSeries[l]);
  net.LinkShunt[l] = Complex{0.0, net.LinkB[l]};
  net.Ybus(i, i) = ComplexSub(net.Ybus(i, i), net.LinkSeries[l]);
  net.Ybus(j, j) = ComplexSub(net.Ybus(j, j), net.LinkSeries[l]);
  net.Ybus(i, i) = ComplexAdd(net.Ybus(i, i), net.LinkShunt[l]);
  net.Ybus(j, j) = ComplexAdd(net.Ybus(j, j), net.LinkShunt[l]);
}

}  // namespace tevo
