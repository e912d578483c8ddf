/*
 * Draws a solved case as one SVG page with three bands: bus voltages against their limits, branch
 * loadings, and the mismatch of the iterates. The overload taking a grid works out the results;
 * the other makes one Canvas and passes it to each band in turn. The two upper bands draw a bar
 * for each row while a slot is at least a pixel wide, and otherwise one column per pixel that sums
 * up its rows. Categories are numbered from 1 and the vectors from 0, hence the k - 1 in the
 * loops.
 */
#include "gridreport/full_svg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "gridreport/grid_results.h"
#include "gridreport/text_table.h"
#include "report/svg_canvas.h"
#include "report/utf8_text.h"

namespace tevo::gridreport {

namespace {

using namespace svg;
using grid::Grid;

constexpr std::string_view LinkColour = "#4d9221";
constexpr std::string_view UnratedColour = "#d9d9d9";
constexpr std::string_view StepColour = "#d7191c";
constexpr std::string_view MarkExtra = " stroke-width=\"1.5\" class=\"limit-mark\"";

std::string P4(double x) { return TickText(x, 0.0001); }

std::string BusText(const Grid& grid, std::size_t k) {
  const grid::GridBus& bus = grid.buses[k];
  std::string text = "bus " + std::to_string(bus.number);
  if (!bus.name.empty()) {
    text += ' ';  // not " " + name: a false -Wrestrict of g++ 12
    text += ShownName(bus.name);
  }
  return text;
}

// The least and greatest of |V| and of the limits, so that every bar and
// mark lies on the axis.
LinearAxis VoltageAxis(const Box& plot, const SolvedCase& p) {
  // The range is only ever widened from here, so a case with no buses still has a usable axis.
  double lo = 0.9;
  double hi = 1.1;
  for (std::size_t k = 0; k < p.grid.buses.size(); ++k) {
    const grid::GridBus& bus = p.grid.buses[k];
    for (const double v : {p.results.buses[k].vm, bus.vmin, bus.vmax}) {
      // An infinite limit would stretch the axis without end, and a NaN has no place on it.
      if (!std::isfinite(v)) continue;
      // A margin of 0.01 keeps the value off the edge, then the bound moves outward to a multiple
      // of 0.05. For 0.87: 0.86 / 0.05 = 17.2, floor 17, so lo is 0.85. For 1.12: 1.13 / 0.05 =
      // 22.6, ceil 23, so hi is 1.15.
      lo = std::min(lo, std::floor((v - 0.01) / 0.05) * 0.05);
      hi = std::max(hi, std::ceil((v + 0.01) / 0.05) * 0.05);
    }
  }
  return TickedAxis(plot, lo, hi);
}

void LimitMarks(Canvas& svg, const LinearAxis& axis, double x, double w, double vmin, double vmax) {
  for (const double limit : {vmin, vmax}) {
    // Limits that are not finite were left out of the axis and get no mark.
    if (std::isfinite(limit)) svg.Line(x, axis.Y(limit), x + w, axis.Y(limit), Ink, MarkExtra);
  }
}

// Beyond a bus per pixel column: each column's range of |V|, red where one
// of its buses lies outside its limits, with the strictest limits of them.
void VoltageColumns(Canvas& svg, const LinearAxis& axis, const Categories& cats,
                    const SolvedCase& p) {
  const auto columns = Columns(cats, [&](int k) { return p.results.buses[k - 1].vm; });
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Column& col = columns[c];
    // A least value above the greatest marks a column in which no value was found.
    if (col.least > col.most) continue;
    // Starting at the infinities lets the first finite limit replace them. Buses with 0.94 to 1.06
    // and 0.95 to 1.10 give marks at 0.95 and 1.06, so the two marks may come from different
    // buses.
    double vmin = -HUGE_VAL;
    double vmax = HUGE_VAL;
    int outside = 0;
    for (int k = col.first; k <= col.last; ++k) {
      const grid::GridBus& bus = p.grid.buses[static_cast<std::size_t>(k - 1)];
      vmin = std::max(vmin, bus.vmin);
      vmax = std::min(vmax, bus.vmax);
      // Each bus is judged by its own limits, not by the combined marks. A bus at 0.92 with a VMIN
      // of 0.90 is within its limits, though a neighbour's VMIN of 0.95 puts the mark above it;
      // the column then crosses the mark and is still not red.
      outside += p.results.buses[static_cast<std::size_t>(k - 1)].voltage != Passed::None;
    }
    const double x = axis.plot.x + static_cast<double>(c);
    const double top = axis.Y(col.most);
    // Y grows downward, so the height is the lower value's Y less the top. A column whose buses
    // share one |V| would have no height, hence the minimum of one pixel.
    svg.Bar("bus-range", x, top, 1.0, std::max(axis.Y(col.least) - top, 1.0),
            outside > 0 ? LimitColour : LoadColour,
            Span("buses", col) + ": |V| " + P4(col.least) + " to " + P4(col.most) + " p.u., " +
                std::to_string(outside) + " outside their limits");
    LimitMarks(svg, axis, x, 1.0, vmin, vmax);
  }
}

void VoltageBand(Canvas& svg, const SolvedCase& p) {
  const Box plot = BandPlot(0, PlotLeft, PlotRight - PlotLeft);
  PlotTitle(svg, plot,
            "Bus |V| and its limits (p.u.): " + std::to_string(p.results.totals.busesOutside) +
                " outside");
  Legend(svg, plot.x + plot.w, plot.y - 12.0,
         {{"swing (S)", SwingColour},
          {"generator (G)", GeneratorColour},
          {"load", LoadColour},
          {"outside", LimitColour}});
  const LinearAxis axis = VoltageAxis(plot, p);
  LinearTicks(svg, axis);
  const int n = static_cast<int>(p.grid.buses.size());
  // An empty case still gets one category, so that the slot width is not worked out from zero.
  const Categories cats{plot, std::max(n, 1)};
  const bool summary = cats.Slot() < 1.0;
  if (summary) VoltageColumns(svg, axis, cats, p);
  for (int k = 1; k <= n; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const BusResult& r = p.results.buses[i];
    const grid::GridBus& bus = p.grid.buses[i];
    // The loop runs in the summary too, but there it adds only the swing buses, which would
    // otherwise be lost among the pixel columns.
    if (!std::isfinite(r.vm) || (summary && r.type != 'S')) continue;
    const double w = summary ? 1.5 : cats.BarWidth();
    // Centres the bar in its slot even when it is the wider of the two: 1.5 in a slot of 0.5
    // starts 0.5 to the left of it.
    const double x = cats.Left(k) + (cats.Slot() - w) / 2.0;
    const double top = axis.Y(r.vm);
    const bool outside = r.voltage != Passed::None;
    svg.Bar("bus-bar", x, top, w, plot.Bottom() - top, outside ? LimitColour : TypeColour(r.type),
            BusText(p.grid, i) + ": |V| " + P4(r.vm) + " p.u., limits " + P4(bus.vmin) + " to " +
                P4(bus.vmax) +
                (r.voltage == Passed::Below   ? ", below VMIN"
                 : r.voltage == Passed::Above ? ", above VMAX"
                                              : ""));
    if (!summary) {
      // The marks stick out one pixel on each side of the bar where slots are wide; in narrow ones
      // they would run into the neighbouring bars.
      const double reach = cats.Slot() >= LetterSlot ? 1.0 : 0.0;
      LimitMarks(svg, axis, x - reach, w + 2.0 * reach, bus.vmin, bus.vmax);
    }
    // A swing bus has its letter at any width, a generator only where the slot has room for one,
    // and a load bus none.
    if (r.type == 'S' || (r.type == 'G' && cats.Slot() >= LetterSlot)) {
      svg.Text(x + w / 2.0, top - 3.0, std::string(1, r.type), "middle",
               " font-size=\"10\" font-weight=\"bold\"");
    }
  }
  Axes(svg, plot);
  CategoryLabels(svg, cats, "bus, in the file's order");
}

std::string BranchText(const grid::GridBranch& b) {
  return "branch row " + std::to_string(b.row) + " (" + std::to_string(b.fromNumber) + "-" +
         std::to_string(b.toNumber) + ")";
}

// The loading of a branch in service with a rating; NaN for the others.
double RatedLoading(const SolvedCase& p, std::size_t e) {
  const grid::GridBranch& b = p.grid.branches[e];
  // NaN and not 0, since 0 would pass for a rated branch that carries nothing. The callers then
  // drop it through their finite and least-above-most tests.
  return b.inService && b.rateA > 0 ? p.results.branches[e].loading
                                    : std::numeric_limits<double>::quiet_NaN();
}

void UnratedBar(Canvas& svg, const Box& plot, double x, double w, std::string_view tip) {
  // Fills the plot's whole height, so that grey cannot be taken for a loading on the axis.
  svg.Bar("link-unrated", x, plot.y, w, plot.h, UnratedColour, tip);
}

// Beyond a branch per pixel column: each column's greatest loading, red
// where one is over its rating, grey where none in service is rated.
void LoadingColumns(Canvas& svg, const LinearAxis& axis, const Categories& cats,
                    const SolvedCase& p) {
  const auto columns =
      Columns(cats, [&](int k) { return RatedLoading(p, static_cast<std::size_t>(k - 1)); });
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Column& col = columns[c];
    const double x = axis.plot.x + static_cast<double>(c);
    // A column without rows must leave before the loops below, where k - 1 would turn 0 into a
    // huge index.
    if (col.first == 0) continue;
    // The column has rows, but none in service with a rating. It is grey if at least one is in
    // service and stays blank if all are out.
    if (col.least > col.most) {
      bool inService = false;
      for (int k = col.first; k <= col.last; ++k) {
        inService = inService || p.grid.branches[static_cast<std::size_t>(k - 1)].inService;
      }
      if (inService) UnratedBar(svg, axis.plot, x, 1.0, Span("branch rows", col) + ": unrated");
      continue;
    }
    bool over = false;
    for (int k = col.first; k <= col.last; ++k) {
      over = over || p.results.branches[static_cast<std::size_t>(k - 1)].overRating;
    }
    const double top = axis.Y(col.most);
    // The bar stands on the zero line and shows the greatest loading alone; the minimum of one
    // pixel keeps a column of idle branches visible.
    svg.Bar("link-range", x, top, 1.0, std::max(axis.plot.Bottom() - top, 1.0),
            over ? LimitColour : LinkColour,
            Span("branch rows", col) + ": loading up to " + TickText(col.most, 0.1) + "%");
  }
}

void LoadingBand(Canvas& svg, const SolvedCase& p) {
  const Box plot = BandPlot(1, PlotLeft, PlotRight - PlotLeft);
  const CaseTotals& t = p.results.totals;
  PlotTitle(svg, plot, "Branch loading (% of RATE_A): " + std::to_string(t.overRating) + " over");
  Legend(svg, plot.x + plot.w, plot.y - 12.0,
         {{"rated", LinkColour}, {"over", LimitColour}, {"unrated", UnratedColour}});
  // Starting above 100 keeps the line of the full rating on the axis, however lightly the case is
  // loaded.
  double top = 110.0;
  for (std::size_t e = 0; e < p.grid.branches.size(); ++e) {
    const double loading = RatedLoading(p, e);
    if (std::isfinite(loading)) top = std::max(top, loading);
  }
  const double step = NiceStep(top, 5);
  // Five percent of headroom, then up to a whole step: a top of 110 becomes 115.5, and with a step
  // of 20 the axis would end at 120.
  const LinearAxis axis{plot, 0.0, std::ceil(top * 1.05 / step) * step};
  LinearTicks(svg, axis);

  const int m = static_cast<int>(p.grid.branches.size());
  const Categories cats{plot, std::max(m, 1)};
  if (cats.Slot() < 1.0) {
    LoadingColumns(svg, axis, cats, p);
  } else {
    for (int k = 1; k <= m; ++k) {
      const std::size_t e = static_cast<std::size_t>(k - 1);
      const grid::GridBranch& b = p.grid.branches[e];
      const BranchResult& r = p.results.branches[e];
      const double w = cats.BarWidth();
      const double x = cats.Left(k) + (cats.Slot() - w) / 2.0;
      // A branch out of service draws nothing but keeps its slot, so the bars after it stay at
      // their own row's place.
      if (!b.inService) continue;
      // Written as a negation so that a NaN rating counts as unrated, just as in RatedLoading.
      if (!(b.rateA > 0)) {
        UnratedBar(svg, plot, x, w, BranchText(b) + ": unrated");
        continue;
      }
      if (!std::isfinite(r.loading)) continue;
      const double y = axis.Y(r.loading);
      // The rating is held per unit, so the tip multiplies it by the base: 1.5 on a base of 100
      // reads as 150 MVA.
      svg.Bar("link-bar", x, y, w, plot.Bottom() - y, r.overRating ? LimitColour : LinkColour,
              BranchText(b) + ": loading " + TickText(r.loading, 0.1) + "% of " +
                  TickText(b.rateA * p.grid.baseMva, 0.1) + " MVA");
    }
  }
  const double y = axis.Y(100.0);
  svg.Line(plot.x, y, plot.x + plot.w, y, LimitColour,
           " stroke-width=\"1.5\" stroke-dasharray=\"6,4\"");
  svg.Text(plot.x + plot.w + 6.0, y + 4.0, "100%", "start", " fill=\"#c0392b\"");
  if (t.rated == 0) {
    svg.Text(plot.x + plot.w / 2.0, plot.y + plot.h / 2.0 + 24.0,
             "no branch of the case has a RATE_A", "middle", " font-size=\"14\"");
  }
  Axes(svg, plot);
  CategoryLabels(svg, cats, "branch row");
}

void ConvergenceBand(Canvas& svg, const SolvedCase& p) {
  std::string title = "Newton\u2013Raphson: largest mismatch (p.u.) of every iterate";
  if (p.solution.limitRounds > 0) {
    title += ", " + std::to_string(p.solution.limitRounds) + " reactive-limit rounds";
  }
  // Mismatches range over many powers of ten as Newton steps close in, which a linear axis would
  // flatten to nothing.
  LogPlot(svg, BandPlot(2, PlotLeft, PlotRight - PlotLeft), title, "iterate", p.solution.history,
          StepColour);
}

std::string Outcome(const SolvedCase& p) {
  const flow::GridSolution& s = p.solution;
  std::string text = std::to_string(p.grid.buses.size()) + " buses, " +
                     std::to_string(p.grid.branches.size()) + " branches, " +
                     std::to_string(p.grid.generators.size()) + " generators \u2014 ";
  const std::string steps = std::to_string(s.newtonSteps) + " Newton steps";
  // The same order of tests as the text report's Solution, so both files give the same verdict on
  // a run.
  if (s.converged) {
    text += "solved in " + steps;
  } else if (s.limitsInfeasible) {
    text += "REACTIVE LIMITS NOT MET after " + steps;
  } else {
    text += "NOT CONVERGED after " + steps;
  }
  return text + ", mismatch " + Scientific(s.mismatch) + " p.u.";
}

}  // namespace

std::string FullSvgText(const Grid& grid, const flow::GridSolution& solution,
                        const FullReportHeading& heading) {
  const GridResults results = WorkOutResults(grid, solution);
  return FullSvgText(SolvedCase{grid, solution, results}, heading);
}

std::string FullSvgText(const SolvedCase& p, const FullReportHeading& heading) {
  Canvas svg("run " + RunTimeText(heading.stamp.time) + " " + heading.stamp.id);
  // The last argument is true for both of Outcome's failures, the limits that could not be met and
  // the plain lack of convergence.
  PageHeading(svg, Utf8Text(CaseName(heading.input)), Utf8Text(heading.program), Outcome(p),
              !p.solution.converged);
  VoltageBand(svg, p);
  LoadingBand(svg, p);
  ConvergenceBand(svg, p);
  return svg.Finish();
}

}  // namespace tevo::gridreport
