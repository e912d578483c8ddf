// The solved case as tables of values for other tools: one row per bus and
// one per link, under the key names of the result files. Every value is the
// double the solver left, or the report's own arithmetic on it (angles with
// the swing angle added, the link's MVA), so the files carry full precision;
// angles keep their usual sign where the report prints them negated.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "network/large_network.h"
#include "network/network.h"

namespace tevo {

// The bus type of the result files, "S" (the swing bus), "G" or "L", of
// every bus (index 0 unused).
template <typename Net>
std::vector<char> BusTypes(const Net& net);

// |V| angle and |I| angle of bus k in degrees, the swing angle added (of
// either set of tables).
template <typename Net>
double VoltageAngle(const Net& net, int k) {
  return ComplexAngle(net.V[k]) + net.SwingAngle;
}
template <typename Net>
double CurrentAngle(const Net& net, int k) {
  return ComplexAngle(net.Ibus[k]) + net.SwingAngle;
}

// The magnitude of the mean of the power entering a link at its first bus
// and leaving it at its second.
double LinkMva(const LinkFlowRecord& flow);

// A cell: none (null in the JSON, an empty field in the CSV), an integer, a
// text (valid UTF-8) or a real, which may be not finite.
using ResultCell = std::variant<std::monostate, long long, std::string, double>;

// The rows are made one at a time as they are written, so that a large case
// never holds a second copy of its tables. A table reads the network it was
// made of, which must outlive it.
struct ResultTable {
  std::vector<const char*> keys;
  std::size_t count = 0;
  // Row r (from 0): one cell per key.
  std::function<void(std::size_t r, std::vector<ResultCell>& cells)> row;
};

// number, name, type, vm, va_deg, p, q, i_mag, i_deg; in bus order.
template <typename Net>
ResultTable BusResultTable(const Net& net);

// number, name, from, to, r, x, b_half, pij, qij, pji, qji, mva, loss_p,
// loss_q; in link order.
template <typename Net>
ResultTable LinkResultTable(const Net& net);

// Of the fixed tables and of those of --large.
extern template std::vector<char> BusTypes(const Network&);
extern template std::vector<char> BusTypes(const LargeNetwork&);
extern template ResultTable BusResultTable(const Network&);
extern template ResultTable BusResultTable(const LargeNetwork&);
extern template ResultTable LinkResultTable(const Network&);
extern template ResultTable LinkResultTable(const LargeNetwork&);

}  // namespace tevo
