/*
 * Presents a solved case as three tables whose rows are computed on request: a builder sets the
 * keys and the row count and stores a callback that fills one row's cells from the grid, the
 * solution and the worked-out results. Cells match keys by position, so a column added to one list
 * needs the same place in the other.
 */
#include "gridreport/full_tables.h"

#include <numbers>
#include <string>

#include "report/utf8_text.h"

namespace tevo::gridreport {

namespace {

double Degrees(double radians) { return radians * (180.0 / std::numbers::pi); }

// A value the file leaves out (0 there) is null.
ResultCell Given(double x) {
  // A negative or NaN x fails this test too and becomes null.
  if (x > 0) return x;
  return {};
}

// The loading of a branch; null where unrated.
ResultCell Loading(const grid::GridBranch& b, const BranchResult& r) {
  // An unrated branch carries NaN in its loading, so the rating is tested to give null instead.
  if (b.rateA > 0) return r.loading;
  return {};
}

ResultCell AtLimit(flow::LimitSide side) {
  if (side == flow::LimitSide::None) return {};
  return std::string(side == flow::LimitSide::Max ? "max" : "min");
}

}  // namespace

ResultTable FullBusTable(const SolvedCase& s) {
  ResultTable table;
  table.keys = {"number", "name", "type", "vm",   "va_deg", "p",
                "q",      "gs",   "bs",   "vmin", "vmax",   "base_kv"};
  table.count = s.grid.buses.size();
  // Capturing s by value copies its three references, so the callback can outlive the caller's
  // SolvedCase object but not the grid, solution or results behind it.
  table.row = [s](std::size_t k, std::vector<ResultCell>& cells) {
    const grid::GridBus& bus = s.grid.buses[k];
    const BusResult& r = s.results.buses[k];
    // p and q are the solution's net injection at the bus, not the generation held in r.
    const Complex injection = s.solution.injection[k];
    cells = {bus.number,
             Utf8Text(bus.name),
             std::string(1, r.type),
             r.vm,
             r.vaDeg,
             injection.real(),
             injection.imag(),
             bus.gs,
             bus.bs,
             bus.vmin,
             bus.vmax,
             Given(bus.baseKv)};
  };
  return table;
}

ResultTable FullLinkTable(const SolvedCase& s) {
  ResultTable table;
  table.keys = {"row", "from", "to",  "status", "tap",    "shift_deg",
                "pij", "qij",  "pji", "qji",    "rate_a", "loading"};
  table.count = s.grid.branches.size();
  table.row = [s](std::size_t e, std::vector<ResultCell>& cells) {
    const grid::GridBranch& b = s.grid.branches[e];
    const BranchResult& r = s.results.branches[e];
    cells = {static_cast<long long>(b.row),
             b.fromNumber,
             b.toNumber,
             static_cast<long long>(b.inService),
             b.tap,
             Degrees(b.shift),
             r.from.real(),
             r.from.imag(),
             r.to.real(),
             r.to.imag(),
             Given(b.rateA),
             Loading(b, r)};
  };
  return table;
}

ResultTable FullGeneratorTable(const SolvedCase& s) {
  ResultTable table;
  table.keys = {"row", "bus", "status", "pg", "qg", "qmin", "qmax", "at_limit"};
  table.count = s.grid.generators.size();
  table.row = [s](std::size_t g, std::vector<ResultCell>& cells) {
    const grid::GridGenerator& gen = s.grid.generators[g];
    const flow::GeneratorResult& r = s.solution.generators[g];
    // A generator out of service keeps its row, with status 0 and the pg and qg of its solution
    // entry.
    cells = {static_cast<long long>(gen.row),
             gen.busNumber,
             static_cast<long long>(gen.inService),
             r.pg,
             r.qg,
             gen.qmin,
             gen.qmax,
             AtLimit(r.atLimit)};
  };
  return table;
}

}  // namespace tevo::gridreport
