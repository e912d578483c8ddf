/*
 * Builds the plain-text report by appending to one string, section by section, in the order of the
 * page. The overload taking a grid works out the results; the other calls the helpers, which read
 * the same SolvedCase and add whole lines to the string they are given. Blank lines between the
 * parts of a section come from the caller. Powers are held per unit and become MW and Mvar only as
 * they are printed.
 */
#include "gridreport/full_report.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "gridreport/grid_results.h"
#include "gridreport/report_tables.h"
#include "gridreport/text_table.h"
#include "report/shortest_number.h"

namespace tevo::gridreport {

namespace {

using grid::BusKind;

constexpr std::size_t BannerWidth = 80;

void Line(std::string& out, std::string_view text = "") {
  out += text;
  out += '\n';
}

// Opens and closes with an empty line, so the section before needs none at its end and the section
// after none at its start.
void Banner(std::string& out, std::string_view title) {
  Line(out);
  Line(out, std::string(BannerWidth, '='));
  Line(out, "  " + std::string(title));
  Line(out, std::string(BannerWidth, '='));
  Line(out);
}

// Lines of a label and its value, the values in one column.
void Labelled(std::string& out, const std::vector<std::pair<std::string, std::string>>& lines) {
  // Two passes: the widest label has to be known before the first line is padded. With "Case" and
  // "Options" the width is 7, so "Case" is followed by 7 - 4 + 2 = 5 spaces and "Options" by 2. As
  // width is the maximum, the subtraction below cannot wrap.
  std::size_t width = 0;
  for (const auto& [label, value] : lines) width = std::max(width, TextWidth(label));
  for (const auto& [label, value] : lines) {
    Line(out, "  " + label + std::string(width - TextWidth(label) + 2, ' ') + value);
  }
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  // No words give an empty text, which is why Heading puts "none" in its place.
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

std::string Plural(long long count, std::string_view one, std::string_view many) {
  // Just 1 takes the singular; 0 gives "0 Newton steps".
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The file numbers of the buses that are swing buses by `kind`.
template <typename Kind>
std::vector<std::string> SwingBuses(const grid::Grid& grid, Kind kind) {
  // kind is called with a position in grid.buses, so one loop serves both the kinds of the file
  // and those of the solution. Both lists keep the grid's order, which lets Solution compare them
  // with !=.
  std::vector<std::string> numbers;
  for (std::size_t k = 0; k < grid.buses.size(); ++k) {
    if (kind(k) == BusKind::Swing) numbers.push_back(std::to_string(grid.buses[k].number));
  }
  return numbers;
}

void Heading(std::string& out, const grid::Grid& grid, const FullReportHeading& heading) {
  std::string first = heading.program + "  Load flow of a full case";
  if (!heading.time.empty()) first += "  " + heading.time;
  Line(out, first);
  Line(out);
  Labelled(out, {{"Case", ShownName(CaseName(heading.input))},
                 {"Input", ShownName(heading.input)},
                 {"Options", heading.options.empty() ? "none" : Joined(heading.options)},
                 {"Base", ShortestNumber(grid.baseMva) + " MVA"}});
}

void Solution(std::string& out, const SolvedCase& c) {
  const flow::GridSolution& s = c.solution;
  const std::string steps = Plural(s.newtonSteps, "Newton step", "Newton steps");
  const std::string mismatch = "largest mismatch " + Scientific(s.mismatch) + " p.u.";
  // Convergence is tested first, so limitsInfeasible matters just for a solve that did not
  // converge. That case has its own warning, without the steps and the mismatch.
  if (s.converged) {
    Line(out, "  Converged in " + steps + "; " + mismatch);
  } else if (s.limitsInfeasible) {
    Line(out, "  WARNING: every remaining generator passed a reactive limit on the same side;");
    Line(out, "  the limits cannot all be held. The values below are those of the last solve.");
  } else {
    Line(out, "  WARNING: not converged after " + steps + "; " + mismatch);
    Line(out, "  The values below are those of the last iterate.");
  }
  Line(out);
  const auto atLimit = std::count_if(s.generators.begin(), s.generators.end(), [](const auto& g) {
    return g.atLimit != flow::LimitSide::None;
  });
  std::vector<std::pair<std::string, std::string>> lines = {
      {"Reactive limit rounds", std::to_string(s.limitRounds)},
      {"Generators fixed at a limit", std::to_string(atLimit)}};
  const auto start = SwingBuses(c.grid, [&](std::size_t k) { return c.grid.buses[k].kind; });
  const auto end = SwingBuses(c.grid, [&](std::size_t k) { return s.kind[k]; });
  lines.emplace_back(end.size() == 1 ? "Swing bus" : "Swing buses", Joined(end));
  // The solve can end with other swing buses than the grid gave. If bus 1 was swing at the start
  // and bus 5 at the end, the lines read "Swing bus 5" and "Swing at the start 1"; with equal
  // lists the second line would add nothing.
  if (start != end) lines.emplace_back("Swing at the start", Joined(start));
  Labelled(out, lines);
}

template <typename Rows, typename InService>
long long CountOf(const Rows& rows, InService inService) {
  return std::count_if(rows.begin(), rows.end(), inService);
}

void Counts(std::string& out, const SolvedCase& c) {
  const grid::Grid& g = c.grid;
  const long long transformers = CountOf(g.branches, [](const auto& b) { return b.transformer; });
  const long long transformersIn =
      CountOf(g.branches, [](const auto& b) { return b.transformer && b.inService; });
  const std::vector<TextColumn> columns = {
      {"", "", true}, {"In the", "file", false}, {"In", "service", false}};
  // g.buses holds no isolated buses, so the file's count adds them back, while the buses in
  // service are g.buses itself.
  AppendTable(
      RowsTable(
          columns,
          {{"Buses", std::to_string(g.buses.size() + static_cast<std::size_t>(g.isolatedBuses)),
            std::to_string(g.buses.size())},
           {"Generators", std::to_string(g.generators.size()),
            std::to_string(c.results.totals.generatorsInService)},
           {"Branches", std::to_string(g.branches.size()),
            std::to_string(c.results.totals.branchesInService)},
           {"Transformers", std::to_string(transformers), std::to_string(transformersIn)}}),
      out);
}

void Totals(std::string& out, const SolvedCase& c) {
  const CaseTotals& t = c.results.totals;
  const double base = c.grid.baseMva;
  // One factor serves both columns: 0.5 p.u. on a base of 100 is printed as 50 with two decimals,
  // in MW or in Mvar.
  const auto mw = [base](double pu) { return Fixed(pu * base, 2); };
  const std::vector<TextColumn> columns = {
      {"", "", true}, {"P", "(MW)", false}, {"Q", "(Mvar)", false}};
  // Charging is a single reactive figure, so its P cell is a dash; the other rows are complex
  // powers and fill both cells.
  AppendTable(RowsTable(columns, {{"Generation", mw(t.generation.real()), mw(t.generation.imag())},
                                  {"Load", mw(t.load.real()), mw(t.load.imag())},
                                  {"Shunts (injected)", mw(t.shunt.real()), mw(t.shunt.imag())},
                                  {"Line charging (injected)", "-", mw(t.charging)},
                                  {"Branch losses", mw(t.loss.real()), mw(t.loss.imag())}}),
              out);
}

void Extremes(std::string& out, const SolvedCase& c) {
  const CaseTotals& t = c.results.totals;
  const auto at = [&c](int k) {
    // A negative position stands for no bus and has to be caught before the cast, which would turn
    // it into a huge index. A valid one serves both the results and the grid's buses.
    if (k < 0) return std::string("-");
    const std::size_t i = static_cast<std::size_t>(k);
    return Fixed(c.results.buses[i].vm, 4) + " p.u.  at bus " +
           std::to_string(c.grid.buses[i].number);
  };
  // A bare 0 for the branches over RATE_A would look like a good result even where nothing could
  // be compared, so a case without rated branches says so. Otherwise the count is set against
  // them, as in "2 of 40 rated branches".
  Labelled(out, {{"Lowest |V|", at(t.lowest)},
                 {"Highest |V|", at(t.highest)},
                 {"Buses outside VMIN..VMAX", std::to_string(t.busesOutside)},
                 {"Branches over RATE_A",
                  t.rated == 0 ? "0  (no branch has a RATE_A)"
                               : std::to_string(t.overRating) + " of " +
                                     Plural(t.rated, "rated branch", "rated branches")},
                 {"Generators outside QMIN..QMAX", std::to_string(t.generatorsOutside)}});
}

void Violations(std::string& out, const SolvedCase& c) {
  const CaseTotals& t = c.results.totals;
  // The three are counts, so their sum is 0 just when each of them is.
  if (t.busesOutside + t.overRating + t.generatorsOutside == 0) {
    Line(out, "  None: every |V| lies within VMIN..VMAX, every rated branch within RATE_A and");
    Line(out, "  every generator's Q within QMIN..QMAX.");
    return;
  }
  const struct {
    const char* title;
    int count;
    // A pointer to the function, not a finished table, so that a table is built only for a part
    // with something to list.
    TextTable (*table)(const SolvedCase&);
  } parts[] = {{"Buses outside VMIN..VMAX:", t.busesOutside, VoltageViolations},
               {"Branches over RATE_A:", t.overRating, RatingViolations},
               {"Generators outside QMIN..QMAX:", t.generatorsOutside, ReactiveViolations}};
  bool first = true;
  for (const auto& part : parts) {
    if (part.count == 0) continue;
    // The blank line goes between parts; before the first one the banner has already left it.
    if (!first) Line(out);
    first = false;
    Line(out, "  " + std::string(part.title) + " " + std::to_string(part.count));
    Line(out);
    AppendTable(part.table(c), out);
  }
}

}  // namespace

std::string CaseName(std::string_view input) {
  // stem() drops the directories and the last extension alone: "runs/net.v2.m" gives "net.v2".
  return std::filesystem::path(std::string(input)).stem().string();
}

// LF line ends: a new layout, not the .PRN format's report with its CR LF.
std::string FullReportText(const grid::Grid& grid, const flow::GridSolution& solution,
                           const FullReportHeading& heading) {
  const GridResults results = WorkOutResults(grid, solution);
  return FullReportText(SolvedCase{grid, solution, results}, heading);
}

// The helpers and tables use one position for a bus in the grid, the solution and the results, so
// all three must belong to the same case.
std::string FullReportText(const SolvedCase& c, const FullReportHeading& heading) {
  const grid::Grid& grid = c.grid;
  const GridResults& results = c.results;
  std::string out;
  Heading(out, grid, heading);

  Banner(out, "Summary");
  Solution(out, c);
  Line(out);
  Counts(out, c);
  Line(out);
  Totals(out, c);
  Line(out);
  Extremes(out, c);

  Banner(out, "Bus data");
  Line(out, "  Type as solved: S swing, G generator, L load bus. Shunt: the power the bus shunt");
  Line(out, "  injects at the bus's |V|.");
  Line(out);
  AppendTable(BusTable(c), out);

  Banner(out, "Branch data");
  Line(out, "  From and To: the power into the branch at each end. Loss: in the series impedance;");
  Line(out, "  the line charging is in the flows.");
  // The note on loading is left out where no branch is rated, as it would have nothing to explain.
  if (results.totals.rated > 0) {
    Line(out, "  Loading: the larger |S| of the two ends against RATE_A.");
  }
  Line(out);
  AppendTable(BranchTable(c), out);

  Banner(out, "Generator data");
  // The empty line belongs to the note: without the note, the banner's own empty line already
  // stands before the table.
  if (ShowsReactiveLimits(c)) {
    Line(out, "  Q limit: at Qmax or at Qmin where the reactive limits fixed the generator there;");
    Line(out, "  over Qmax or under Qmin where its Q lies beyond the limit.");
    Line(out);
  }
  // A case without generators gets a word in place of a table without rows.
  if (grid.generators.empty()) {
    Line(out, "  None.");
  } else {
    AppendTable(GeneratorTable(c), out);
  }

  Banner(out, "Limit violations");
  Violations(out, c);
  return out;
}

}  // namespace tevo::gridreport
