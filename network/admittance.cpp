#include "network/admittance.h"

namespace tevo {

namespace {

// The link's own series term -1/(R + jX) and its charging 0 + jB.
template <typename Net>
void SetLinkTerms(Net& net, int l) {
  const Complex z{net.LinkR[l], net.LinkX[l]};
  net.LinkSeries[l] = ComplexDiv(ComplexMinusOne, z);
  net.LinkShunt[l] = Complex{0.0, net.LinkB[l]};
}

}  // namespace

void AddLinkToYbus(Network& net, int l) {
  SetLinkTerms(net, l);
  EnterLink([&net](int k, int m) -> Complex& { return net.Ybus(k, m); }, net.LinkFrom[l],
            net.LinkTo[l], net.LinkSeries[l], net.LinkShunt[l]);
}

void AddLinkToYbus(LargeNetwork& net, int l) { SetLinkTerms(net, l); }

}  // namespace tevo
