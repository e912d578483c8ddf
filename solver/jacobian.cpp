#include "solver/jacobian.h"

#include "solver/injections.h"

namespace tevo {

int NumEquations(const Network& net) { return 2 * (net.NBus - 1) - net.NumGen; }

// Rows: real power of positions 2..NBus, then reactive power of the load
// positions. Columns: magnitudes of the load positions, then angles of
// positions 2..NBus. The swing bus has neither.
void BuildJacobian(Network& net) {
  BuildTrigTables(net);
  const int n = net.NBus;
  const int firstLoad = net.NumGen + 2;
  const int nTheta = n - 1;
  const int nV = n - 1 - net.NumGen;
  JacobianMatrix& J = net.Jacobian;

  // Real power by magnitude.
  for (int p = 2; p <= n; ++p) {
    const int r = p - 1;
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    if (p >= firstLoad) {
      const int c = p - net.NumGen - 1;
      J(r, c) = Vk * net.Ybus(k, k).re;
      for (int q = 1; q <= n; ++q) {
        const int m = net.BusOrder[q];
        const double G = net.Ybus(k, m).re;
        const double B = net.Ybus(k, m).im;
        J(r, c) = J(r, c) + net.Vmag[m] * (G * net.CosTable(p, q) + B * net.SinTable(p, q));
      }
    }
    for (int q = firstLoad; q <= n; ++q) {
      if (q == p) continue;
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      J(r, q - net.NumGen - 1) = Vk * (G * net.CosTable(p, q) + B * net.SinTable(p, q));
    }
  }

  // Real power by angle.
  for (int p = 2; p <= n; ++p) {
    const int r = p - 1;
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    J(r, nV + r) = 0.0;
    for (int q = 1; q <= n; ++q) {
      if (q == p) continue;
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      J(r, nV + r) = J(r, nV + r) + (Vk * net.Vmag[m]) * (B * C - G * S);
      if (q >= 2) J(r, nV + q - 1) = (Vk * net.Vmag[m]) * (G * S - B * C);
    }
  }

  // Reactive power by magnitude.
  for (int p = firstLoad; p <= n; ++p) {
    const int r = p - net.NumGen - 1;
    const int row = nTheta + r;
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    J(row, r) = (-Vk) * net.Ybus(k, k).im;
    for (int q = 1; q <= n; ++q) {
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      J(row, r) = J(row, r) + net.Vmag[m] * (G * net.SinTable(p, q) - B * net.CosTable(p, q));
    }
    for (int q = firstLoad; q <= n; ++q) {
      if (q == p) continue;
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      J(row, q - net.NumGen - 1) = Vk * (G * net.SinTable(p, q) - B * net.CosTable(p, q));
    }
  }

  // Reactive power by angle.
  for (int p = firstLoad; p <= n; ++p) {
    const int r = p - net.NumGen - 1;
    const int row = nTheta + r;
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    const int diagonal = nV + p - 1;
    J(row, diagonal) = 0.0;
    for (int q = 1; q <= n; ++q) {
      if (q == p) continue;
      const int m = net.BusOrder[q];
      const double G = net.Ybus(k, m).re;
      const double B = net.Ybus(k, m).im;
      const double C = net.CosTable(p, q);
      const double S = net.SinTable(p, q);
      J(row, diagonal) = J(row, diagonal) + (Vk * net.Vmag[m]) * (G * C + B * S);
      if (q >= 2) J(row, nV + q - 1) = ((-Vk) * net.Vmag[m]) * (G * C + B * S);
    }
  }
}

}  // namespace tevo
