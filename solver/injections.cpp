#include "solver/injections.h"

#include <cmath>
#include <numbers>

namespace tevo {

void BuildTrigTables(Network& net) {
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    net.CosTable(p, p) = 1.0;
    net.SinTable(p, p) = 0.0;
    const double angleP = net.Vang[net.BusOrder[p]];
    for (int q = p + 1; q <= n; ++q) {
      const double angleQ = net.Vang[net.BusOrder[q]];
      // Difference in degrees first, then times pi, then over 180.
      double x = ((angleP - angleQ) * std::numbers::pi) / 180.0;
      net.CosTable(p, q) = std::cos(x);
      net.CosTable(q, p) = net.CosTable(p, q);
      x = ((angleP - angleQ) * std::numbers::pi) / 180.0;
      net.SinTable(p, q) = std::sin(x);
      // A zero sine mirrors as a plain zero, never -0.
      net.SinTable(q, p) = (net.SinTable(p, q) == 0.0) ? 0.0 : -net.SinTable(p, q);
    }
  }
}

void ComputeInjections(Network& net) {
  BuildTrigTables(net);
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    const int k = net.BusOrder[p];
    net.Pcalc[k] = 0.0;
    net.Qcalc[k] = 0.0;
    for (int q = 1; q <= n; ++q) {
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      net.Pcalc[k] = net.Pcalc[k] + (net.Vmag[k] * net.Vmag[m]) * (G * C + B * S);
      net.Qcalc[k] = net.Qcalc[k] + (net.Vmag[k] * net.Vmag[m]) * (G * S - B * C);
    }
  }
}

}  // namespace tevo
