/*
 * Supplies the bus and link results as ResultTables: a list of keys, a count of rows and a
 * function that fills the cells of one row on request. Rows are counted from 0 and the network's
 * tables from 1, so row r shows entry r + 1. The row functions read the network by reference, so
 * it must outlive the table and stay unchanged while rows are taken.
 */
#include "report/result_rows.h"

#include <cmath>
#include <utility>

#include "report/utf8_text.h"

namespace tevo {

template <typename Net>
std::vector<char> BusTypes(const Net& net) {
  std::vector<char> types(static_cast<std::size_t>(net.NBus) + 1, 'L');
  // BusOrder lists bus numbers: position 1 is the swing bus, and positions 2 to NumGen + 1 get
  // 'G'. With NumGen = 2 those are positions 2 and 3; the other buses keep 'L'. Slot 0 of types is
  // unused.
  for (int p = 2; p <= net.NumGen + 1; ++p) types[net.BusOrder[p]] = 'G';
  if (net.NBus > 0) types[net.BusOrder[1]] = 'S';
  return types;
}

// The flows at the two ends have opposite signs, so half their difference is the mean flow through
// the link. Sij = 3.1 + j4.2 and Sji = -2.9 - j3.8 give p = 3, q = 4 and a result of 5.
double LinkMva(const LinkFlowRecord& flow) {
  const double p = (flow.Sij.re - flow.Sji.re) / 2.0;
  const double q = (flow.Sij.im - flow.Sji.im) / 2.0;
  return std::sqrt(p * p + q * q);
}

template <typename Net>
ResultTable BusResultTable(const Net& net) {
  ResultTable table;
  table.keys = {"number", "name", "type", "vm", "va_deg", "p", "q", "i_mag", "i_deg"};
  table.count = static_cast<std::size_t>(net.NBus);
  // The types are worked out once and kept in the function, not rebuilt for every row.
  table.row = [&net, types = BusTypes(net)](std::size_t r, std::vector<ResultCell>& cells) {
    const int k = static_cast<int>(r) + 1;
    cells = {static_cast<long long>(k), Utf8Text(net.BusName[k]), std::string(1, types[k]),
             ComplexAbs(net.V[k]), VoltageAngle(net, k), net.Pcalc[k], net.Qcalc[k],
             ComplexAbs(net.Ibus[k]), CurrentAngle(net, k)};
  };
  return table;
}

template <typename Net>
ResultTable LinkResultTable(const Net& net) {
  ResultTable table;
  table.keys = {"number", "name", "from", "to",  "r",   "x",      "b_half",
                "pij",    "qij",  "pji",  "qji", "mva", "loss_p", "loss_q"};
  table.count = static_cast<std::size_t>(net.NLink);
  table.row = [&net](std::size_t r, std::vector<ResultCell>& cells) {
    const int k = static_cast<int>(r) + 1;
    const LinkFlowRecord& flow = net.LinkFlow[k];
    // The cells are matched to the keys by position alone, so both lists must change together. The
    // losses are the sums of the two end flows.
    cells = {static_cast<long long>(k), Utf8Text(net.LinkName[k]),
             static_cast<long long>(net.LinkFrom[k]), static_cast<long long>(net.LinkTo[k]),
             net.LinkR[k], net.LinkX[k], net.LinkB[k], flow.Sij.re, flow.Sij.im,
             flow.Sji.re, flow.Sji.im, LinkMva(flow), flow.Sij.re + flow.Sji.re,
             flow.Sij.im + flow.Sji.im};
  };
  return table;
}

// The template bodies are in this source, so each kind of network used elsewhere has to be
// instantiated here.
template std::vector<char> BusTypes(const Network&);
template std::vector<char> BusTypes(const LargeNetwork&);
template ResultTable BusResultTable(const Network&);
template ResultTable BusResultTable(const LargeNetwork&);
template ResultTable LinkResultTable(const Network&);
template ResultTable LinkResultTable(const LargeNetwork&);

}  // namespace tevo
