/*
 * Builds the text tables of a solved case: buses, branches, generators and three lists of passed
 * limits. A builder gathers fields, each made of a heading, a function from row index to cell text
 * and a text for the totals, and hands them to FieldTable with the row count. Columns that would
 * be empty throughout the case are left out, so the width depends on the data. In the lists of
 * passed limits a row index first goes through a vector of selected grid indices, while the full
 * tables index the grid directly.
 */
#include "gridreport/report_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tevo::gridreport {

namespace {

using grid::GridBranch;
using grid::GridBus;
using grid::GridGenerator;

constexpr int PowerDecimals = 2;    // MW, Mvar
constexpr int VoltageDecimals = 4;  // p.u.
constexpr int KvDecimals = 2;
constexpr int KaDecimals = 4;
constexpr int AngleDecimals = 3;  // degrees
constexpr int TapDecimals = 4;
constexpr int PercentDecimals = 1;  // loading

// A std::string rather than a literal, so that both arms of the conditional cells below have one
// type. It has nothing to do with the enumerator Passed::None.
const std::string None = "-";  // a value the row has not

TextColumn Value(std::string top, std::string bottom) {
  return {std::move(top), std::move(bottom), false};
}
TextColumn Word(std::string top) { return {std::move(top), "", true}; }

std::string Integer(long long i) { return std::to_string(i); }

// Angles in the grid are in radians; a shift of pi/6 comes out as 30.
double Degrees(double radians) { return radians * (180.0 / std::numbers::pi); }

// Per unit on the case's base as MW or Mvar.
struct Mva {
  double base;
  // On a base of 100, 0.5 per unit is printed as 50 with two decimals. Ratings in MVA go through
  // here as well.
  std::string operator()(double pu) const { return Fixed(pu * base, PowerDecimals); }
};

// One named bus is enough to give the whole table a name column.
bool AnyName(const grid::Grid& grid) {
  return std::any_of(grid.buses.begin(), grid.buses.end(),
                     [](const GridBus& b) { return !b.name.empty(); });
}

bool AnyBaseKv(const grid::Grid& grid) {
  return std::any_of(grid.buses.begin(), grid.buses.end(),
                     [](const GridBus& b) { return b.baseKv > 0; });
}

// Works for branches and generators alike, since it needs nothing of a row but inService. With no
// rows it is false, and the status column is dropped.
template <typename Rows>
bool AnyOutOfService(const Rows& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const auto& row) { return !row.inService; });
}

std::string Status(bool inService) { return inService ? "in" : "out"; }

// The rows of the selected indices, for the tables of violations.
template <typename Select>
std::vector<std::size_t> Indices(std::size_t count, Select selected) {
  // The indices come out in ascending order, so the violation tables keep the order of the grid.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < count; ++i) {
    if (selected(i)) out.push_back(i);
  }
  return out;
}

std::string BusName(const SolvedCase& c, std::size_t k) { return ShownName(c.grid.buses[k].name); }

}  // namespace

// One row per bus, with the case totals under the power columns.
TextTable BusTable(const SolvedCase& c) {
  const Mva mva{c.grid.baseMva};
  // The accessors capture c by value, which copies its references, so the cell functions don't
  // depend on this function's locals. The explicit reference return type keeps a cell from copying
  // a whole GridBus.
  const auto bus = [c](std::size_t k) -> const GridBus& { return c.grid.buses[k]; };
  const auto result = [c](std::size_t k) -> const BusResult& { return c.results.buses[k]; };
  // Used while the fields are built, to format totals at once and to choose columns; no cell
  // function captures it.
  const CaseTotals& t = c.results.totals;
  std::vector<TextField> f;
  f.push_back({Value("Bus", ""), [bus](std::size_t k) { return Integer(bus(k).number); }, "Total"});
  if (AnyName(c.grid))
    f.push_back({Word("Name"), [c](std::size_t k) { return BusName(c, k); }, ""});
  f.push_back(
      {Word("Type"), [result](std::size_t k) { return std::string(1, result(k).type); }, ""});
  f.push_back({Value("|V|", "(p.u.)"),
               [result](std::size_t k) { return Fixed(result(k).vm, VoltageDecimals); }, ""});
  if (AnyBaseKv(c.grid)) {
    f.push_back({Value("V", "(kV)"),
                 [bus, result](std::size_t k) {
                   const double kv = bus(k).baseKv;
                   // A bus without a base gets a dash even when others fill the column. At 1.02
                   // p.u. on a 230 kV base the cell is 234.60.
                   return kv > 0 ? Fixed(result(k).vm * kv, KvDecimals) : None;
                 },
                 ""});
  }
  f.push_back({Value("Angle", "(deg)"),
               [result](std::size_t k) { return Fixed(result(k).vaDeg, AngleDecimals); }, ""});
  // Returns the cell function for P or for Q, so the two columns share one rule for the dash.
  const auto generation = [result, mva](bool p) {
    return [result, mva, p](std::size_t k) {
      const BusResult& r = result(k);
      // The generator count is tested, not the power: a bus whose generators in service give
      // nothing shows a zero, and one without any shows a dash.
      return r.generators > 0 ? mva(p ? r.generation.real() : r.generation.imag()) : None;
    };
  };
  f.push_back({Value("Gen P", "(MW)"), generation(true), mva(t.generation.real())});
  f.push_back({Value("Gen Q", "(Mvar)"), generation(false), mva(t.generation.imag())});
  const auto load = [result, mva](bool p) {
    return [result, mva, p](std::size_t k) {
      const Complex s = result(k).load;
      // The load is tested as a whole, so a bus with real load alone shows a zero for Q rather
      // than a dash.
      return s != Complex(0.0, 0.0) ? mva(p ? s.real() : s.imag()) : None;
    };
  };
  f.push_back({Value("Load P", "(MW)"), load(true), mva(t.load.real())});
  f.push_back({Value("Load Q", "(Mvar)"), load(false), mva(t.load.imag())});
  const bool shunts = std::any_of(c.grid.buses.begin(), c.grid.buses.end(),
                                  [](const GridBus& b) { return b.gs != 0 || b.bs != 0; });
  if (shunts) {
    const auto shunt = [bus, result, mva](bool p) {
      return [bus, result, mva, p](std::size_t k) {
        const Complex s = result(k).shunt;
        // The same test on gs and bs that decides whether the columns exist, made here for the one
        // bus.
        return bus(k).gs != 0 || bus(k).bs != 0 ? mva(p ? s.real() : s.imag()) : None;
      };
    };
    f.push_back({Value("Shunt P", "(MW)"), shunt(true), mva(t.shunt.real())});
    f.push_back({Value("Shunt Q", "(Mvar)"), shunt(false), mva(t.shunt.imag())});
  }
  // The column appears when at least one bus is outside its limits; the cells of the others are
  // then blank, not dashes.
  if (t.busesOutside > 0) {
    f.push_back(
        {Word("Limit"),
         [result](std::size_t k) {
           const Passed p = result(k).voltage;
           return std::string(p == Passed::Below ? "<VMIN" : p == Passed::Above ? ">VMAX" : "");
         },
         ""});
  }
  return FieldTable(std::move(f), c.grid.buses.size());
}

// One row per branch of the grid, in service or not; a branch out of service shows dashes for its
// flows, losses, currents and loading but keeps its ratio and rating.
TextTable BranchTable(const SolvedCase& c) {
  const Mva mva{c.grid.baseMva};
  const auto branch = [c](std::size_t e) -> const GridBranch& { return c.grid.branches[e]; };
  const auto result = [c](std::size_t e) -> const BranchResult& { return c.results.branches[e]; };
  const CaseTotals& t = c.results.totals;
  std::vector<TextField> f;
  f.push_back(
      {Value("Row", ""), [branch](std::size_t e) { return Integer(branch(e).row); }, "Total"});
  f.push_back({Value("From", "bus"),
               [branch](std::size_t e) { return Integer(branch(e).fromNumber); }, ""});
  f.push_back(
      {Value("To", "bus"), [branch](std::size_t e) { return Integer(branch(e).toNumber); }, ""});
  if (AnyOutOfService(c.grid.branches)) {
    f.push_back(
        {Word("Status"), [branch](std::size_t e) { return Status(branch(e).inService); }, ""});
  }
  // A value of a branch in service; "-" for one out of service.
  const auto live = [branch, result](auto value) {
    return [branch, result, value](std::size_t e) {
      return branch(e).inService ? value(result(e), branch(e)) : None;
    };
  };
  // The first flag picks the end and the second picks P or Q. Both ends count power into the
  // branch, so a flow passing through has opposite signs at the two ends.
  const auto flow = [live, mva](bool atFrom, bool p) {
    return live([mva, atFrom, p](const BranchResult& r, const GridBranch&) {
      const Complex s = atFrom ? r.from : r.to;
      return mva(p ? s.real() : s.imag());
    });
  };
  f.push_back({Value("From P", "(MW)"), flow(true, true), ""});
  f.push_back({Value("From Q", "(Mvar)"), flow(true, false), ""});
  f.push_back({Value("To P", "(MW)"), flow(false, true), ""});
  f.push_back({Value("To Q", "(Mvar)"), flow(false, false), ""});
  // The total covers all branches and still agrees with the rows shown, since a branch out of
  // service has a loss of 0.
  f.push_back({Value("Loss P", "(MW)"),
               live([mva](const BranchResult& r, const GridBranch&) { return mva(r.loss.real()); }),
               mva(t.loss.real())});
  f.push_back({Value("Loss Q", "(Mvar)"),
               live([mva](const BranchResult& r, const GridBranch&) { return mva(r.loss.imag()); }),
               mva(t.loss.imag())});
  if (AnyBaseKv(c.grid)) {
    const auto current = [result](bool atFrom) {
      return [result, atFrom](std::size_t e) {
        const double ka = atFrom ? result(e).currentFrom : result(e).currentTo;
        // No service test is needed: WorkOutResults leaves NaN both for a branch out of service
        // and for an end whose bus has no base kV. One end can therefore show a dash beside a
        // number at the other.
        return std::isnan(ka) ? None : Fixed(ka, KaDecimals);
      };
    };
    f.push_back({Value("I from", "(kA)"), current(true), ""});
    f.push_back({Value("I to", "(kA)"), current(false), ""});
  }
  // The count includes transformers out of service, so the columns appear even if none is in use,
  // and the ratio is shown regardless of status.
  if (t.transformers > 0) {
    f.push_back({Value("Tap", "(ratio)"),
                 [branch](std::size_t e) {
                   // A plain line shows a dash here whatever tap value it holds.
                   return branch(e).transformer ? Fixed(branch(e).tap, TapDecimals) : None;
                 },
                 ""});
    f.push_back({Value("Shift", "(deg)"),
                 [branch](std::size_t e) {
                   return branch(e).transformer ? Fixed(Degrees(branch(e).shift), AngleDecimals)
                                                : None;
                 },
                 ""});
  }
  if (t.rated > 0) {
    f.push_back(
        {Value("Rate A", "(MVA)"),
         [branch, mva](std::size_t e) { return branch(e).rateA > 0 ? mva(branch(e).rateA) : None; },
         ""});
    f.push_back({Value("Loading", "(%)"), live([](const BranchResult& r, const GridBranch& b) {
                   // The rating is tested again because loading is NaN for an unrated branch. A
                   // flow of 0.9 on a rating of 1.2 shows 75.0.
                   return b.rateA > 0 ? Fixed(r.loading, PercentDecimals) : None;
                 }),
                 ""});
  }
  if (t.overRating > 0) {
    f.push_back(
        {Word("Limit"),
         [result](std::size_t e) { return std::string(result(e).overRating ? ">RATE_A" : ""); },
         ""});
  }
  return FieldTable(std::move(f), c.grid.branches.size());
}

// Output comes from the solution and limits from the grid, matched by the same row index.
TextTable GeneratorTable(const SolvedCase& c) {
  const Mva mva{c.grid.baseMva};
  const auto gen = [c](std::size_t g) -> const GridGenerator& { return c.grid.generators[g]; };
  const auto output = [c](std::size_t g) -> const flow::GeneratorResult& {
    return c.solution.generators[g];
  };
  const CaseTotals& t = c.results.totals;
  std::vector<TextField> f;
  f.push_back({Value("Gen", ""), [gen](std::size_t g) { return Integer(gen(g).row); }, "Total"});
  f.push_back({Value("Bus", ""), [gen](std::size_t g) { return Integer(gen(g).busNumber); }, ""});
  if (AnyOutOfService(c.grid.generators)) {
    f.push_back({Word("Status"), [gen](std::size_t g) { return Status(gen(g).inService); }, ""});
  }
  // The total is the sum of generators in service, which matches the rows that show a number
  // instead of a dash.
  f.push_back(
      {Value("P", "(MW)"),
       [gen, output, mva](std::size_t g) { return gen(g).inService ? mva(output(g).pg) : None; },
       mva(t.generation.real())});
  f.push_back(
      {Value("Q", "(Mvar)"),
       [gen, output, mva](std::size_t g) { return gen(g).inService ? mva(output(g).qg) : None; },
       mva(t.generation.imag())});
  // Limits are shown for generators out of service too, as they belong to the grid and not to the
  // solution.
  f.push_back(
      {Value("Qmin", "(Mvar)"), [gen, mva](std::size_t g) { return mva(gen(g).qmin); }, ""});
  f.push_back(
      {Value("Qmax", "(Mvar)"), [gen, mva](std::size_t g) { return mva(gen(g).qmax); }, ""});
  if (ShowsReactiveLimits(c)) {
    f.push_back({Word("Q limit"),
                 [c, output](std::size_t g) {
                   // The side recorded by the solution is looked at first, so a generator it
                   // reports at Qmax reads "at Qmax" even if its output also compares as above the
                   // limit. The comparison from WorkOutResults decides the rest.
                   const flow::LimitSide side = output(g).atLimit;
                   if (side != flow::LimitSide::None) {
                     return std::string(side == flow::LimitSide::Max ? "at Qmax" : "at Qmin");
                   }
                   const Passed p = c.results.generatorQ[g];
                   return std::string(p == Passed::Above   ? "over Qmax"
                                      : p == Passed::Below ? "under Qmin"
                                                           : "");
                 },
                 ""});
  }
  return FieldTable(std::move(f), c.grid.generators.size());
}

// True if a generator in service is beyond its limits or the solution reports one at a limit.
// GeneratorTable uses it to decide on its last column, and a caller asking here gets the same
// answer.
bool ShowsReactiveLimits(const SolvedCase& c) {
  const auto& outputs = c.solution.generators;
  return c.results.totals.generatorsOutside > 0 ||
         std::any_of(outputs.begin(), outputs.end(),
                     [](const auto& r) { return r.atLimit != flow::LimitSide::None; });
}

// Lists the buses marked by WorkOutResults, so the margin has already been applied. With none
// marked, the row count is 0.
TextTable VoltageViolations(const SolvedCase& c) {
  const auto rows = Indices(c.grid.buses.size(), [c](std::size_t k) {
    return c.results.buses[k].voltage != Passed::None;
  });
  // From here on r is a row of this table, not a bus index: if buses 3 and 7 are selected, row 1
  // reads bus 7. The selection is captured by value because the local vector ends with this
  // function.
  const auto bus = [c, rows](std::size_t r) -> const GridBus& { return c.grid.buses[rows[r]]; };
  const auto vm = [c, rows](std::size_t r) { return c.results.buses[rows[r]].vm; };
  std::vector<TextField> f;
  f.push_back({Value("Bus", ""), [bus](std::size_t r) { return Integer(bus(r).number); }, ""});
  if (AnyName(c.grid)) {
    f.push_back({Word("Name"), [c, rows](std::size_t r) { return BusName(c, rows[r]); }, ""});
  }
  f.push_back(
      {Value("|V|", "(p.u.)"), [vm](std::size_t r) { return Fixed(vm(r), VoltageDecimals); }, ""});
  f.push_back({Value("VMIN", "(p.u.)"),
               [bus](std::size_t r) { return Fixed(bus(r).vmin, VoltageDecimals); }, ""});
  f.push_back({Value("VMAX", "(p.u.)"),
               [bus](std::size_t r) { return Fixed(bus(r).vmax, VoltageDecimals); }, ""});
  f.push_back({Value("Beyond", "(p.u.)"),
               [bus, vm](std::size_t r) {
                 const double v = vm(r);
                 // The sign tells the side: 0.93 against a VMIN of 0.95 gives -0.0200, and 1.07
                 // against a VMAX of 1.05 gives 0.0200. A listed bus that is not below VMIN must
                 // be above VMAX, so two cases are enough.
                 return Fixed(v < bus(r).vmin ? v - bus(r).vmin : v - bus(r).vmax, VoltageDecimals);
               },
               ""});
  return FieldTable(std::move(f), rows.size());
}

// Lists the branches with overRating set, which requires a rating above 0, so the rating and
// loading cells need no dash.
TextTable RatingViolations(const SolvedCase& c) {
  const auto rows = Indices(c.grid.branches.size(),
                            [c](std::size_t e) { return c.results.branches[e].overRating; });
  const Mva mva{c.grid.baseMva};
  const auto branch = [c, rows](std::size_t r) -> const GridBranch& {
    return c.grid.branches[rows[r]];
  };
  const auto result = [c, rows](std::size_t r) -> const BranchResult& {
    return c.results.branches[rows[r]];
  };
  std::vector<TextField> f;
  f.push_back({Value("Row", ""), [branch](std::size_t r) { return Integer(branch(r).row); }, ""});
  f.push_back({Value("From", "bus"),
               [branch](std::size_t r) { return Integer(branch(r).fromNumber); }, ""});
  f.push_back(
      {Value("To", "bus"), [branch](std::size_t r) { return Integer(branch(r).toNumber); }, ""});
  f.push_back({Value("|S| max", "(MVA)"),
               [result, mva](std::size_t r) {
                 // The larger of the two ends, the same measure that BranchOf compares with the
                 // rating, so this column divided by the rating agrees with the loading column up
                 // to rounding.
                 return mva(std::max(std::abs(result(r).from), std::abs(result(r).to)));
               },
               ""});
  f.push_back({Value("Rate A", "(MVA)"),
               [branch, mva](std::size_t r) { return mva(branch(r).rateA); }, ""});
  f.push_back({Value("Loading", "(%)"),
               [result](std::size_t r) { return Fixed(result(r).loading, PercentDecimals); }, ""});
  return FieldTable(std::move(f), rows.size());
}

// A generator out of service is not listed, because its entry in generatorQ stays None. Nor is one
// held at a limit to within the margin.
TextTable ReactiveViolations(const SolvedCase& c) {
  const auto rows = Indices(c.grid.generators.size(),
                            [c](std::size_t g) { return c.results.generatorQ[g] != Passed::None; });
  const Mva mva{c.grid.baseMva};
  const auto gen = [c, rows](std::size_t r) -> const GridGenerator& {
    return c.grid.generators[rows[r]];
  };
  // The reactive output comes from the solution, through the same selected index as the
  // generator's limits.
  const auto qg = [c, rows](std::size_t r) { return c.solution.generators[rows[r]].qg; };
  std::vector<TextField> f;
  f.push_back({Value("Gen", ""), [gen](std::size_t r) { return Integer(gen(r).row); }, ""});
  f.push_back({Value("Bus", ""), [gen](std::size_t r) { return Integer(gen(r).busNumber); }, ""});
  f.push_back({Value("Q", "(Mvar)"), [qg, mva](std::size_t r) { return mva(qg(r)); }, ""});
  f.push_back(
      {Value("Qmin", "(Mvar)"), [gen, mva](std::size_t r) { return mva(gen(r).qmin); }, ""});
  f.push_back(
      {Value("Qmax", "(Mvar)"), [gen, mva](std::size_t r) { return mva(gen(r).qmax); }, ""});
  f.push_back({Value("Beyond", "(Mvar)"),
               [gen, qg, mva](std::size_t r) {
                 const double q = qg(r);
                 // Negative below Qmin and positive above Qmax, scaled after the subtraction: 0.55
                 // against a Qmax of 0.50 on a base of 100 gives 5.00, and -0.32 against a Qmin of
                 // -0.30 gives -2.00.
                 return mva(q < gen(r).qmin ? q - gen(r).qmin : q - gen(r).qmax);
               },
               ""});
  return FieldTable(std::move(f), rows.size());
}

}  // namespace tevo::gridreport
