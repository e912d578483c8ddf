#include "solver/injections.h"

#include <array>
#include <cmath>

#include "network/angles.h"
#include "solver/linked_injections.h"

namespace tevo {

namespace {

// The entries of positions p and q (both halves), angleP being the angle of
// position p.
void SetTrigPair(Network& net, int p, int q, double angleP) {
  const double x = DegreesToRadians(angleP - net.Vang[net.BusOrder[q]]);
  net.CosTable(p, q) = std::cos(x);
  net.CosTable(q, p) = net.CosTable(p, q);
  net.SinTable(p, q) = std::sin(x);
  // A zero sine mirrors as a plain zero, never -0.
  net.SinTable(q, p) = (net.SinTable(p, q) == 0.0) ? 0.0 : -net.SinTable(p, q);
}

}  // namespace

// Formed as SetTrigPair forms them: taken for q > p and mirrored to (q, p).
void FindEntryFunctions(const Network& net, const AdmittancePattern& pattern, EntryFunctions& f) {
  LinkedAngleFunctions(net, pattern, f.cosine, f.sine);
}

namespace {

// Pcalc and Qcalc over full rows, through the full tables: for voltages
// outside the pattern's bounds.
void SumOverFullRows(Network& net) {
  BuildTrigTables(net);
  for (int p = 1; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    const double Vk = net.Vmag[k];
    double P = 0.0;
    double Q = 0.0;
    for (int q = 1; q <= net.NBus; ++q) {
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
}

}  // namespace

void BuildTrigTables(Network& net) {
  const int n = net.NBus;
  for (int p = 1; p <= n; ++p) {
    net.CosTable(p, p) = 1.0;
    net.SinTable(p, p) = 0.0;
    const double angleP = net.Vang[net.BusOrder[p]];
    for (int q = p + 1; q <= n; ++q) SetTrigPair(net, p, q, angleP);
  }
}

void ComputeInjections(Network& net) { ComputeInjections(net, FindAdmittancePattern(net)); }

void ComputeInjections(Network& net, const AdmittancePattern& pattern) {
  if (!VoltagesWithinPatternBounds(net)) {
    SumOverFullRows(net);
    return;
  }
  EntryFunctions f;
  FindEntryFunctions(net, pattern, f);
  SumLinkedInjections(net, pattern, f.cosine, f.sine);
}

}  // namespace tevo
