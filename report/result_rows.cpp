#include "report/result_rows.h"

#include <cmath>
#include <utility>

#include "report/utf8_text.h"

namespace tevo {

char BusType(const Network& net, int k) {
  if (k == net.BusOrder[1]) return 'S';
  for (int p = 2; p <= net.NumGen + 1; ++p) {
    if (net.BusOrder[p] == k) return 'G';
  }
  return 'L';
}

double LinkMva(const LinkFlowRecord& flow) {
  const double p = (flow.Sij.re - flow.Sji.re) / 2.0;
  const double q = (flow.Sij.im - flow.Sji.im) / 2.0;
  return std::sqrt(p * p + q * q);
}

ResultTable BusResultTable(const Network& net) {
  ResultTable table;
  table.keys = {"number", "name", "type", "vm", "va_deg", "p", "q", "i_mag", "i_deg"};
  for (int k = 1; k <= net.NBus; ++k) {
    table.rows.push_back({static_cast<long long>(k), Utf8Text(net.BusName[k]), std::string(1, BusType(net, k)),
                          ComplexAbs(net.V[k]), VoltageAngle(net, k), net.Pcalc[k], net.Qcalc[k],
                          ComplexAbs(net.Ibus[k]), CurrentAngle(net, k)});
  }
  return table;
}

ResultTable LinkResultTable(const Network& net) {
  ResultTable table;
  table.keys = {"number", "name", "from", "to",  "r",   "x",      "b_half",
                "pij",    "qij",  "pji",  "qji", "mva", "loss_p", "loss_q"};
  for (int k = 1; k <= net.NLink; ++k) {
    const LinkFlowRecord& flow = net.LinkFlow[k];
    table.rows.push_back({static_cast<long long>(k), Utf8Text(net.LinkName[k]),
                          static_cast<long long>(net.LinkFrom[k]),
                          static_cast<long long>(net.LinkTo[k]),
                          net.LinkR[k], net.LinkX[k], net.LinkB[k], flow.Sij.re, flow.Sij.im,
                          flow.Sji.re, flow.Sji.im, LinkMva(flow), flow.Sij.re + flow.Sji.re,
                          flow.Sij.im + flow.Sji.im});
  }
  return table;
}

}  // namespace tevo
