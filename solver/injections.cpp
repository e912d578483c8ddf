#include "solver/injections.h"

#include <array>
#include <cmath>
#include <span>

#include "network/angles.h"

namespace tevo {

namespace {

// The injections of position p, its terms taken in the order of the listed
// positions; the sums run in registers and are stored once.
template <typename Positions>
void SumInjections(Network& net, int p, const Positions& positions) {
  const int k = net.BusOrder[p];
  const double Vk = net.Vmag[k];
  double P = 0.0;
  double Q = 0.0;
  for (const int q : positions) {
    const int m = net.BusOrder[q];
    const double G = net.Ybus(k, m).re;
    const double B = net.Ybus(k, m).im;
    const double C = net.CosTable(p, q);
    const double S = net.SinTable(p, q);
    const double magnitudes = Vk * net.Vmag[m];
    P = P + magnitudes * (G * C + B * S);
    Q = Q + magnitudes * (G * S - B * C);
  }
  net.Pcalc[k] = P;
  net.Qcalc[k] = Q;
}

}  // namespace

bool ZeroTermsVanish(const Network& net) {
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    if (!(std::fabs(net.Vmag[k]) <= 1.0e150) || !(std::fabs(net.Vang[k]) <= 1.0e300)) return false;
  }
  return true;
}

void SetTrigPair(Network& net, int p, int q, double angleP) {
  const double angleQ = net.Vang[net.BusOrder[q]];
  const double x = DegreesToRadians(angleP - angleQ);
  net.CosTable(p, q) = std::cos(x);
  net.CosTable(q, p) = net.CosTable(p, q);
  net.SinTable(p, q) = std::sin(x);
  // A zero sine mirrors as a plain zero, never -0.
  net.SinTable(q, p) = (net.SinTable(p, q) == 0.0) ? 0.0 : -net.SinTable(p, q);
}

void BuildTrigTables(Network& net) {
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    net.CosTable(p, p) = 1.0;
    net.SinTable(p, p) = 0.0;
    const double angleP = net.Vang[net.BusOrder[p]];
    for (int q = p + 1; q <= n; ++q) SetTrigPair(net, p, q, angleP);
  }
}

void ComputeInjections(Network& net) { ComputeInjections(net, FindYbusPattern(net)); }

void ComputeInjections(Network& net, const YbusPattern& pattern) {
  const int n = net.NBus;
  if (!ZeroTermsVanish(net)) {
    BuildTrigTables(net);
    for (int p = 1; p <= n; ++p) SumInjections(net, p, AllPositions(n));
    return;
  }
  // The tables are needed only where an admittance will read them.
  for (int p = 1; p <= n; ++p) {
    net.CosTable(p, p) = 1.0;
    net.SinTable(p, p) = 0.0;
    const double angleP = net.Vang[net.BusOrder[p]];
    for (int i = 0; i < pattern.count[p]; ++i) {
      const int q = pattern.positions[p][i];
      if (q > p) SetTrigPair(net, p, q, angleP);
    }
  }
  for (int p = 1; p <= n; ++p) {
    SumInjections(net, p, pattern.Positions(p));
  }
}

LinkedTerms FindLinkedTerms(const Network& net, const YbusPattern& pattern) {
  LinkedTerms terms;
  // The entry of each pair (p, q), for the mirrors.
  std::array<std::array<int, MaxBus + 1>, MaxBus + 1> entryOf;
  int e = 0;
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    terms.first[p] = e;
    for (const int q : pattern.Positions(p)) {
      const int m = net.BusOrder[q];
      terms.position[e] = q;
      terms.bus[e] = m;
      terms.G[e] = net.Ybus(k, m).re;
      terms.B[e] = net.Ybus(k, m).im;
      entryOf[p][q] = e;
      ++e;
    }
  }
  terms.first[net.NBus + 1] = e;
  for (int p = 1; p <= net.NBus; ++p) {
    for (int i = terms.first[p]; i < terms.first[p + 1]; ++i) {
      terms.mirror[i] = entryOf[terms.position[i]][p];
    }
  }
  return terms;
}

void ComputeInjectionsOnly(Network& net, const YbusPattern& pattern, const LinkedTerms& terms) {
  const int n = net.NBus;
  if (!ZeroTermsVanish(net)) {
    ComputeInjections(net, pattern);
    return;
  }
  // The same angle differences and functions as SetTrigPair, kept by entry.
  std::array<double, LinkedTerms::MaxEntries> cosine;
  std::array<double, LinkedTerms::MaxEntries> sine;
  for (int p = 1; p <= n; ++p) {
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
  for (int p = 1; p <= n; ++p) {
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
