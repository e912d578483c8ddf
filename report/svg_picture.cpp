/*
 * Draws a solved case as one SVG page: a heading, the bus voltages, the link flows and the two
 * convergence histories. Picture runs these in turn on a single Canvas and returns its finished
 * text; each band reads the network and picks its own scale, so none depends on another's result.
 * The templates serve both kinds of network, whose buses and links count from 1. Where there are
 * more buses or links than pixel columns, a band draws ranges by column instead of single bars.
 */
#include "report/svg_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "report/program_version.h"
#include "report/report_writer.h"
#include "report/result_rows.h"
#include "report/svg_canvas.h"
#include "report/utf8_text.h"

namespace tevo {

namespace {

using namespace svg;

// Per-unit limits, drawn as dashed lines; the voltage scale always takes in both with 0.05 to
// spare.
constexpr double LowVoltage = 0.95;
constexpr double HighVoltage = 1.05;

constexpr std::string_view LinkColour = "#4d9221";
constexpr std::string_view SweepColour = "#2c7bb6";
constexpr std::string_view StepColour = "#d7191c";

template <typename Net>
void VoltageBand(Canvas& svg, const Net& net) {
  const Box plot = BandPlot(0, PlotLeft, PlotRight - PlotLeft);
  PlotTitle(svg, plot, "Bus voltage |V| (p.u.)");
  Legend(svg, plot.x + plot.w, plot.y - 12.0,
         {{"swing (S)", SwingColour}, {"generator (G)", GeneratorColour}, {"load", LoadColour}});

  double lo = LowVoltage - 0.05;
  double hi = HighVoltage + 0.05;
  for (int k = 1; k <= net.NBus; ++k) {
    const double vm = ComplexAbs(net.V[k]);
    if (!Shown(vm)) continue;
    // Widens the scale to the next multiple of 0.05 beyond the value and a margin of 0.01: 0.893
    // less the margin is 0.883, which lowers the scale to 0.85.
    lo = std::min(lo, std::floor((vm - 0.01) / 0.05) * 0.05);
    hi = std::max(hi, std::ceil((vm + 0.01) / 0.05) * 0.05);
  }
  const LinearAxis axis = TickedAxis(plot, lo, hi);
  LinearTicks(svg, axis);

  // At least one category, so that a case without buses does not divide by zero in Slot.
  const Categories cats{plot, std::max(net.NBus, 1)};
  const std::vector<char> types = BusTypes(net);
  // The plot is 840 pixels wide, so this begins at 841 buses. With 2000 of them the first column
  // stands for buses 1 to 3.
  const bool summary = cats.Slot() < 1.0;
  if (summary) {
    const auto columns = Columns(cats, [&](int k) { return ComplexAbs(net.V[k]); });
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Column& col = columns[c];
      // No bus of this column has a value that can be shown, so least and most still hold their
      // starting infinities.
      if (col.least > col.most) continue;
      const double top = axis.Y(col.most);
      // At least a pixel high, or a column whose buses share one voltage would vanish.
      svg.Bar("bus-range", plot.x + static_cast<double>(c), top, 1.0,
              std::max(axis.Y(col.least) - top, 1.0), LoadColour,
              Span("buses", col) + ": |V| " + TickText(col.least, 0.0001) + " to " +
                  TickText(col.most, 0.0001) + " p.u.");
    }
  }
  for (int k = 1; k <= net.NBus; ++k) {
    const double vm = ComplexAbs(net.V[k]);
    if (!Shown(vm)) continue;
    const char type = types[k];
    // Over the ranges only the swing bus gets a bar of its own, 1.5 pixels wide so that it stands
    // out from the columns.
    if (summary && type != 'S') continue;
    const double w = summary ? 1.5 : cats.BarWidth();
    const double x = cats.Left(k) + (cats.Slot() - w) / 2.0;
    const double top = axis.Y(vm);
    // The bar rises from the lower end of the axis, which is not zero, so its height shows the
    // voltage above that end and not the voltage itself.
    svg.Bar("bus-bar", x, top, w, plot.Bottom() - top, TypeColour(type),
            "bus " + std::to_string(k) + " " + Utf8Text(net.BusName[k]) + ": |V| " +
                TickText(vm, 0.0001) + " p.u.");
    // The swing bus always has its letter; generators have theirs while slots are at least 7
    // pixels wide, up to 120 buses, and loads go by colour alone.
    if (type == 'S' || (type == 'G' && cats.Slot() >= LetterSlot)) {
      svg.Text(x + w / 2.0, top - 3.0, std::string(1, type), "middle",
               " font-size=\"10\" font-weight=\"bold\"");
    }
  }
  // Drawn after the bars, which would otherwise hide the lines.
  for (const double limit : {LowVoltage, HighVoltage}) {
    const double y = axis.Y(limit);
    svg.Line(plot.x, y, plot.x + plot.w, y, LimitColour, " stroke-width=\"1.5\" stroke-dasharray=\"6,4\"");
    // Above the upper line and below the lower one, so that they stay apart
    // on a wide scale.
    svg.Text(plot.x + plot.w + 6.0, limit > 1.0 ? y - 2.0 : y + 10.0, TickText(limit, 0.01),
             "start", " fill=\"#c0392b\"");
  }
  Axes(svg, plot);
  CategoryLabels(svg, cats, "bus");
}

template <typename Net>
void LinkBand(Canvas& svg, const Net& net) {
  const Box plot = BandPlot(1, PlotLeft, PlotRight - PlotLeft);
  PlotTitle(svg, plot, "Link flow (MVA, p.u. of 100 MVA)");

  double top = 0.0;
  for (int k = 1; k <= net.NLink; ++k) {
    const double mva = LinkMva(net.LinkFlow[k]);
    if (Shown(mva)) top = std::max(top, mva);
  }
  const double step = NiceStep(top > 0.0 ? top : 1.0, 5);
  // Leaves 5 % above the greatest flow and rounds up to a whole step: 2.3 has a step of 0.5 and an
  // axis up to 2.5. Without any flow the axis runs from 0 to 1, as a span of zero has no step.
  const LinearAxis axis{plot, 0.0, std::ceil((top > 0.0 ? top * 1.05 : 1.0) / step) * step};
  LinearTicks(svg, axis);

  const Categories cats{plot, std::max(net.NLink, 1)};
  if (cats.Slot() < 1.0) {
    const auto columns = Columns(cats, [&](int k) { return LinkMva(net.LinkFlow[k]); });
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Column& col = columns[c];
      if (col.least > col.most) continue;
      const double y = axis.Y(col.most);
      // Runs from zero up to the column's greatest flow; the least appears only in the tooltip.
      svg.Bar("link-range", plot.x + static_cast<double>(c), y, 1.0, plot.Bottom() - y,
              LinkColour,
              Span("links", col) + ": MVA " + TickText(col.least, 0.00001) + " to " +
                  TickText(col.most, 0.00001) + " p.u.");
    }
    Axes(svg, plot);
    CategoryLabels(svg, cats, "link");
    // No link is singled out as the swing bus is, so the ranges are the whole band.
    return;
  }
  for (int k = 1; k <= net.NLink; ++k) {
    const double mva = LinkMva(net.LinkFlow[k]);
    if (!Shown(mva)) continue;
    const double w = cats.BarWidth();
    const double y = axis.Y(mva);
    svg.Bar("link-bar", cats.Left(k) + (cats.Slot() - w) / 2.0, y, w, plot.Bottom() - y,
            LinkColour,
            "link " + std::to_string(k) + " " + Utf8Text(net.LinkName[k]) + " (" +
                std::to_string(net.LinkFrom[k]) + "-" + std::to_string(net.LinkTo[k]) +
                "): " + TickText(mva, 0.00001) + " p.u.");
  }
  Axes(svg, plot);
  CategoryLabels(svg, cats, "link");
}

template <typename Net>
void ConvergenceBand(Canvas& svg, const Net& net) {
  // The gap holds the value labels of the right-hand plot, which stand left of its axis. Each plot
  // is (840 - 72) / 2 = 384 pixels wide.
  const double gap = 72.0;
  const double w = (PlotRight - PlotLeft - gap) / 2.0;
  LogPlot(svg, BandPlot(2, PlotLeft, w), "Gauss\u2013Seidel: voltage change per sweep", "sweep",
          net.SweepChange, SweepColour);
  LogPlot(svg, BandPlot(2, PlotLeft + w + gap, w), "Newton\u2013Raphson: norm per step", "step",
          net.StepNorm, StepColour);
}

// The problem's name, and a line of what was solved and how it ended.
template <typename Net>
void Heading(Canvas& svg, const Net& net) {
  std::string text = std::to_string(net.NBus) + " buses, " + std::to_string(net.NLink) +
                     " links \u2014 ";
  const std::string steps = std::to_string(net.StepNorm.size()) + " Newton steps";
  // One test decides both the wording and the red of the line, so the two cannot disagree.
  const bool converged = !ReportWarns(net);
  text += converged ? "solved in " + steps : "NOT CONVERGED after " + steps;
  char norm[32];
  // Two decimals and an exponent, such as "1.23e-09", with a point in any locale.
  const auto result = std::to_chars(norm, norm + sizeof norm, net.ConvergeNorm,
                                    std::chars_format::scientific, 2);
  text += ", norm " + (result.ec == std::errc{} ? std::string(norm, result.ptr) : std::string("?"));
  PageHeading(svg, Utf8Text(net.ProblemName), ProgramVersion, text, !converged);
}

template <typename Net>
std::string Picture(const Net& net, const RunStamp& stamp) {
  // The stamp goes in as metadata, which is not drawn but ties the picture to the other files of
  // its run.
  Canvas svg("run " + RunTimeText(stamp.time) + " " + stamp.id);
  Heading(svg, net);
  VoltageBand(svg, net);
  LinkBand(svg, net);
  ConvergenceBand(svg, net);
  return svg.Finish();
}

}  // namespace

std::string SvgPicture(const Network& net, const RunStamp& stamp) { return Picture(net, stamp); }

std::string SvgPicture(const LargeNetwork& net, const RunStamp& stamp) {
  return Picture(net, stamp);
}

}  // namespace tevo
