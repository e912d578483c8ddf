// The report of a full case on the hand-made grids: the values worked out in
// grid_fixture.cpp in their rows, the columns a case leaves empty left out,
// the warnings, and no value running into another whatever the widths.
#include "gridreport/full_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "report/utf8_text.h"
#include "report_text.h"

namespace tevo::testing {
namespace {

using gridreport::FullReportText;
using Row = std::vector<std::string>;

std::string SmallReport() {
  const GridCase c = SmallGridCase();
  return FullReportText(c.grid, c.solution, TestHeading());
}

// Each row of the report as its words, in the report's order.
TEST(FullReport, RowsHoldTheHandWorkedValues) {
  const std::vector<std::string> lines = ReportLines(SmallReport());
  const Row rows[] = {
      // The heading and the summary.
      {"TEVO", "V1.11", "Load", "flow", "of", "a", "full", "case", "2026-12-26", "09:05:02"},
      {"Case", "small3"},
      {"Input", "cases/small3.m"},
      {"Options", "--q-limits"},
      {"Base", "100", "MVA"},
      {"Converged", "in", "4", "Newton", "steps;", "largest", "mismatch", "3.50e-10", "p.u."},
      {"Reactive", "limit", "rounds", "1"},
      {"Generators", "fixed", "at", "a", "limit", "1"},
      {"Swing", "bus", "10"},
      {"Buses", "3", "3"},
      {"Generators", "4", "3"},
      {"Branches", "3", "2"},
      {"Transformers", "1", "1"},
      {"Generation", "160.00", "40.00"},
      {"Load", "160.00", "33.79"},
      {"Shunts", "(injected)", "0.00", "8.79"},
      {"Line", "charging", "(injected)", "-", "0.00"},
      {"Branch", "losses", "0.00", "15.00"},
      {"Lowest", "|V|", "0.9374", "p.u.", "at", "bus", "30"},
      {"Highest", "|V|", "1.0050", "p.u.", "at", "bus", "20"},
      {"Buses", "outside", "VMIN..VMAX", "1"},
      {"Branches", "over", "RATE_A", "1", "of", "2", "rated", "branches"},
      {"Generators", "outside", "QMIN..QMAX", "1"},
      // Bus data: number, name, type, |V|, kV, angle, generation, load, shunt.
      {"Bus", "Name", "Type", "|V|", "V", "Angle", "Gen", "P", "Gen", "Q", "Load", "P", "Load", "Q",
       "Shunt", "P", "Shunt", "Q", "Limit"},
      {"10", "North", "S", "1.0000", "230.00", "0.000", "120.00", "10.00", "20.00", "10.00", "-",
       "-"},
      {"20", "Middle", "L", "1.0050", "231.15", "-5.711", "40.00", "30.00", "95.11", "28.49", "-",
       "-"},
      {"30", "South", "L", "0.9374", "107.80", "-16.728", "-", "-", "44.89", "-4.70", "0.00",
       "8.79", "<VMIN"},
      {"Total", "160.00", "40.00", "160.00", "33.79", "0.00", "8.79"},
      // Branch data: row, buses, status, flows, losses, currents, tap, shift,
      // rating, loading.
      {"1", "10", "20", "in", "100.00", "0.00", "-100.00", "10.00", "0.00", "10.00", "0.2510",
       "0.2510", "-", "-", "80.00", "125.6", ">RATE_A"},
      {"2", "20", "30", "in", "44.89", "-8.49", "-44.89", "13.49", "0.00", "5.00", "0.1141",
       "0.2510", "1.1000", "5.000", "-", "-"},
      {"3", "10", "30", "out", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "100.00", "-"},
      {"Total", "0.00", "15.00"},
      // Generator data.
      {"1", "10", "in", "70.00", "5.00", "-10.00", "4.00", "over", "Qmax"},
      {"2", "10", "in", "50.00", "5.00", "-Inf", "Inf"},
      {"3", "20", "in", "40.00", "30.00", "-20.00", "30.00", "at", "Qmax"},
      {"4", "30", "out", "-", "-", "-10.00", "10.00"},
      {"Total", "160.00", "40.00"},
      // The violations.
      {"Buses", "outside", "VMIN..VMAX:", "1"},
      {"30", "South", "0.9374", "0.9500", "1.0500", "-0.0126"},
      {"Branches", "over", "RATE_A:", "1"},
      {"1", "10", "20", "100.50", "80.00", "125.6"},
      {"Generators", "outside", "QMIN..QMAX:", "1"},
      {"1", "10", "5.00", "-10.00", "4.00", "1.00"},
  };
  std::size_t at = 0;
  for (const Row& row : rows) {
    // Found, in the report's order, by all its words but the last, and then
    // compared whole.
    const Row first(row.begin(), row.end() - 1);
    EXPECT_EQ(NextRowStartingWith(lines, first, at), row) << row.front() << " " << row[1];
  }
}

// The tables come in their order, each behind its banner, and the report
// has LF line ends only and no blank at a line's end.
TEST(FullReport, SectionsInOrderWithLfLineEnds) {
  const std::string text = SmallReport();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  ASSERT_EQ(text.back(), '\n');
  std::size_t at = 0;
  for (const char* banner : {"  Summary\n", "  Bus data\n", "  Branch data\n", "  Generator data\n",
                             "  Limit violations\n"}) {
    const std::size_t found = text.find(banner, at);
    ASSERT_NE(found, std::string::npos) << banner;
    at = found + 1;
  }
  for (const std::string& line : ReportLines(text)) {
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "\"" << line << "\"";
  }
}

// Whatever the values (15-digit numbers, 1e300, NaN, infinities) and the
// names (long, with blanks, digits, UTF-8, code page 437 and control bytes),
// every word with a digit is one number or a word of a name or the heading,
// and every table row keeps the gaps of its columns blank.
TEST(FullReport, NoValueRunsIntoAnotherWhateverTheWidths) {
  for (const GridCase& c : {SmallGridCase(), HugeGridCase()}) {
    gridreport::FullReportHeading heading = TestHeading();
    const std::string text = FullReportText(c.grid, c.solution, heading);
    std::vector<std::string> texts = {heading.program, heading.time, heading.input,
                                      gridreport::CaseName(heading.input)};
    for (const grid::GridBus& bus : c.grid.buses) texts.push_back(Utf8Text(bus.name));
    const std::vector<std::string> faults = SeparationFaults(text, WordsOf(texts));
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << faults.front();
  }
}

// The property check itself finds what it is there to find.
TEST(FullReport, TheSeparationCheckFindsValuesThatTouch) {
  const std::string table =
      "  Bus  Name     P\n"
      "       x     (MW)\n"
      "  ---  ----  ----\n"
      "   12  Ab    1.00\n"
      "  123456 Ab  1.00\n";
  EXPECT_EQ(SeparationFaults(table, {}).size(), 1u);
  EXPECT_EQ(SeparationFaults("  9997Link_12211\n", {}).size(), 1u);
  EXPECT_EQ(SeparationFaults("  1.00-2.00 x\n", {}).size(), 1u);
  EXPECT_TRUE(
      SeparationFaults("  Link_12211 9997 -2.00 3.5e-10 NaN -Inf\n", {"Link_12211"}).empty());
}

// The columns a case would leave empty are left out: names, kV and kA
// without base kV, status without rows out of service, shunts, taps and
// shifts without transformers, ratings and loading without RATE_A, and the
// limit markers where no limit is passed.
TEST(FullReport, ColumnsACaseWouldLeaveEmptyAreLeftOut) {
  GridCase bare = SmallGridCase();
  for (grid::GridBus& bus : bare.grid.buses) {
    bus.name.clear();
    bus.baseKv = 0;
    bus.bs = 0;
    bus.vmin = 0.5;
  }
  for (grid::GridBranch& b : bare.grid.branches) {
    b.inService = true;
    b.transformer = false;
    b.rateA = 0;
  }
  for (grid::GridGenerator& g : bare.grid.generators) {
    g.inService = true;
    g.qmin = -1e9;
    g.qmax = 1e9;
  }
  for (flow::GeneratorResult& r : bare.solution.generators) r.atLimit = flow::LimitSide::None;
  const GridCase full = SmallGridCase();
  const std::string fullText = FullReportText(full.grid, full.solution, TestHeading());
  const std::string bareText = FullReportText(bare.grid, bare.solution, TestHeading());
  for (const char* heading : {"  Name  ", "(kV)", "I from", "Status", "Shunt P", "Tap", "Shift",
                              "Rate A", "Loading", "Limit\n", "Q limit"}) {
    EXPECT_NE(fullText.find(heading), std::string::npos) << heading;
    EXPECT_EQ(bareText.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(bareText.find("  Branches over RATE_A           0  (no branch has a RATE_A)\n"),
            std::string::npos);
  EXPECT_NE(bareText.find("\n  None: every |V| lies within VMIN..VMAX"), std::string::npos);
}

// A solve that did not converge, or whose reactive limits cannot all be
// held, says so before any value; a swing that moved names both buses.
TEST(FullReport, WarningsAndAMovedSwing) {
  struct Case {
    const char* what;
    void (*edit)(flow::GridSolution&);
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"not converged",
       [](flow::GridSolution& s) { s.converged = false; },
       {"  WARNING: not converged after 4 Newton steps; largest mismatch 3.50e-10 p.u.",
        "  The values below are those of the last iterate."}},
      {"limits infeasible",
       [](flow::GridSolution& s) {
         s.converged = false;
         s.limitsInfeasible = true;
       },
       {"  WARNING: every remaining generator passed a reactive limit on the same side;",
        "  the limits cannot all be held. The values below are those of the last solve."}},
      {"swing moved",
       [](flow::GridSolution& s) {
         s.kind[0] = grid::BusKind::Load;
         s.kind[1] = grid::BusKind::Swing;
       },
       {"  Swing bus                    20", "  Swing at the start           10"}},
  };
  for (const Case& c : cases) {
    GridCase g = SmallGridCase();
    c.edit(g.solution);
    const std::vector<std::string> lines =
        ReportLines(FullReportText(g.grid, g.solution, TestHeading()));
    const auto at = std::find(lines.begin(), lines.end(), c.lines[0]);
    ASSERT_NE(at, lines.end()) << c.what;
    EXPECT_EQ(*(at + 1), c.lines[1]) << c.what;
  }
}

TEST(FullReport, ASolutionOfAnotherGridIsRefused) {
  GridCase c = SmallGridCase();
  c.solution.branches.pop_back();
  EXPECT_THROW(FullReportText(c.grid, c.solution, TestHeading()), std::invalid_argument);
  EXPECT_THROW(FullReportText(c.grid, flow::GridSolution{}, TestHeading()), std::invalid_argument);
}

}  // namespace
}  // namespace tevo::testing
