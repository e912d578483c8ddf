#include "report/svg_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "report/program_version.h"
#include "report/report_writer.h"
#include "report/result_rows.h"
#include "report/utf8_text.h"

namespace tevo {

namespace {

// The page: three bands, each a title line above a plot and its axis labels.
constexpr double PageWidth = 960.0;
constexpr double PlotLeft = 64.0;
constexpr double PlotRight = PageWidth - 56.0;  // room for the limit labels
constexpr double TitleHeight = 58.0;
constexpr double BandHeight = 250.0;
constexpr double PlotTop = 30.0;  // within a band, below its title
constexpr double PlotHeight = 180.0;
constexpr double PageHeight = TitleHeight + 3.0 * BandHeight;

constexpr double LowVoltage = 0.95;
constexpr double HighVoltage = 1.05;

constexpr std::string_view Ink = "#222222";
constexpr std::string_view Grid = "#dddddd";
constexpr std::string_view LimitColour = "#c0392b";
constexpr std::string_view SwingColour = "#7b3294";
constexpr std::string_view GeneratorColour = "#e08214";
constexpr std::string_view LoadColour = "#2c7bb6";
constexpr std::string_view LinkColour = "#4d9221";
constexpr std::string_view SweepColour = "#2c7bb6";
constexpr std::string_view StepColour = "#d7191c";

// Values beyond this are left out of a plot, as those that are not finite
// are: their axis could not be drawn, and no picture shows them.
constexpr double Plottable = 1e300;

bool Shown(double v) { return std::isfinite(v) && std::abs(v) <= Plottable; }

// x as to_chars writes it with these arguments, or nothing when it does not
// fit the room.
template <typename... Format>
std::optional<std::string> Chars(double x, Format... format) {
  char text[48];
  const auto result = std::to_chars(text, text + sizeof text, x, format...);
  if (result.ec != std::errc{}) return std::nullopt;
  return std::string(text, result.ptr);
}

// x with three significant digits and an exponent ("2.5e+46"): every value
// fits that form.
std::string ExponentText(double x) {
  return Chars(x, std::chars_format::general, 3).value_or(std::isnan(x) ? "NaN" : "Inf");
}

// Coordinates with one decimal, whatever the locale; one far off the page
// (a bar of a value beyond its axis) in the exponent form, which SVG reads
// too.
std::string Num(double x) {
  if (std::abs(x) >= 1e9) return ExponentText(x);
  return Chars(x, std::chars_format::fixed, 1).value_or(ExponentText(x));
}

// A value of an axis, with as many decimals as its step needs; one of a
// million or more, whose digits would run past the plot's margin, in the
// exponent form.
std::string TickText(double x, double step) {
  if (!(std::abs(x) < 1e6)) return ExponentText(x);
  int decimals = 0;
  while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) -
                                  std::round(step * std::pow(10.0, decimals))) > 1e-9) {
    ++decimals;
  }
  return Chars(x, std::chars_format::fixed, decimals).value_or(ExponentText(x));
}

// The text of valid UTF-8 as XML character data. XML 1.0 has no place for
// U+FFFE and U+FFFF either, which UTF-8 holds: they become U+FFFD.
std::string Escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
      out += "\xEF\xBF\xBD";
      i += 2;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML 1.0 has no place for the other control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

// 1, 2 or 5 times a power of ten: the step that divides span into about
// `parts` parts.
double NiceStep(double span, int parts) {
  const double raw = span / parts;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= raw) return m * decade;
  }
  return 10.0 * decade;
}

// The number of digits of k (k >= 1).
int Digits(long k) {
  int digits = 1;
  while (k >= 10) {
    k /= 10;
    ++digits;
  }
  return digits;
}

// Every label-th of count categories `slot` pixels apart is labelled, 1, 2
// or 5 times a power of ten, so that labels of that many digits stay apart
// (a digit is about 6 pixels wide at the labels' size).
long LabelEvery(double slot, long count) {
  const double room = 6.0 * Digits(count) + 3.0;
  for (long decade = 1;; decade *= 10) {
    for (const long m : {1L, 2L, 5L}) {
      if (slot * static_cast<double>(m * decade) >= room || m * decade >= count) {
        return m * decade;
      }
    }
  }
}

// The first category is labelled too where that leaves room before the next.
bool Labelled(long k, long every) { return k % every == 0 || (k == 1 && every != 2); }

// Below this slot width bars fill their slots: a gap narrower than a pixel
// would only wash their colour out.
constexpr double NarrowSlot = 3.0;

// Below this slot width only the swing bus keeps its letter above its bar.
constexpr double LetterSlot = 7.0;

struct Box {
  double x, y, w, h;
  double Bottom() const { return y + h; }
};

class Svg {
 public:
  explicit Svg(const RunStamp& stamp) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
            Num(PageWidth) + "\" height=\"" + Num(PageHeight) + "\" viewBox=\"0 0 " +
            Num(PageWidth) + " " + Num(PageHeight) +
            "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out_ += "<metadata>run " + RunTimeText(stamp.time) + " " + Escaped(stamp.id) +
            "</metadata>\n";
    out_ += "<rect x=\"0\" y=\"0\" width=\"" + Num(PageWidth) + "\" height=\"" + Num(PageHeight) +
            "\" fill=\"#ffffff\"/>\n";
  }

  std::string Finish() { return out_ + "</svg>\n"; }

  void Line(double x1, double y1, double x2, double y2, std::string_view colour,
            std::string_view extra = "") {
    out_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
            Num(y2) + "\" stroke=\"" + std::string(colour) + "\"" + std::string(extra) + "/>\n";
  }

  // A rect with a tooltip.
  void Bar(std::string_view cls, double x, double y, double w, double h, std::string_view colour,
           std::string_view tip) {
    out_ += "<rect class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
            "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\" fill=\"" +
            std::string(colour) + "\"><title>" + Escaped(tip) + "</title></rect>\n";
  }

  void Swatch(double x, double y, std::string_view colour) {
    out_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"10\" height=\"10\" fill=\"" +
            std::string(colour) + "\"/>\n";
  }

  void Text(double x, double y, std::string_view text, std::string_view anchor = "start",
            std::string_view extra = "") {
    out_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" +
            std::string(anchor) + "\"" + std::string(extra) + ">" + Escaped(text) + "</text>\n";
  }

  void Polyline(const std::vector<std::pair<double, double>>& points, std::string_view colour) {
    if (points.size() < 2) return;
    out_ += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
            "\" stroke-width=\"1.5\" points=\"";
    for (const auto& [x, y] : points) out_ += Num(x) + "," + Num(y) + " ";
    out_.back() = '"';
    out_ += "/>\n";
  }

  void Dot(double x, double y, std::string_view colour) {
    out_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"2.5\" fill=\"" +
            std::string(colour) + "\"/>\n";
  }

 private:
  std::string out_;
};

Box BandPlot(int band, double x, double w) {
  return Box{x, TitleHeight + band * BandHeight + PlotTop, w, PlotHeight};
}

void PlotTitle(Svg& svg, const Box& plot, std::string_view title) {
  svg.Text(plot.x, plot.y - 12.0, title, "start", " font-size=\"14\" font-weight=\"bold\"");
}

void Axes(Svg& svg, const Box& plot) {
  svg.Line(plot.x, plot.y, plot.x, plot.Bottom(), Ink);
  svg.Line(plot.x, plot.Bottom(), plot.x + plot.w, plot.Bottom(), Ink);
}

// A linear value axis from lo to hi, with grid lines; y of a value.
struct LinearAxis {
  Box plot;
  double lo, hi;
  double Y(double v) const { return plot.Bottom() - (v - lo) / (hi - lo) * plot.h; }
};

void LinearTicks(Svg& svg, const LinearAxis& axis) {
  const double step = NiceStep(axis.hi - axis.lo, 5);
  // Counted in steps, so that no sum drifts and no tick reads "-0.0".
  const auto first = static_cast<long>(std::ceil(axis.lo / step - 1e-9));
  const auto last = static_cast<long>(std::floor(axis.hi / step + 1e-9));
  for (long i = first; i <= last; ++i) {
    const double v = i == 0 ? 0.0 : static_cast<double>(i) * step;
    const double y = axis.Y(v);
    svg.Line(axis.plot.x, y, axis.plot.x + axis.plot.w, y, Grid);
    svg.Text(axis.plot.x - 6.0, y + 4.0, TickText(v, step), "end");
  }
}

// Category k (1..count) of a bar chart: its slot's left edge and width.
struct Categories {
  Box plot;
  int count;
  double Slot() const { return plot.w / count; }
  double Left(int k) const { return plot.x + (k - 1) * Slot(); }
  double BarWidth() const { return Slot() < NarrowSlot ? Slot() : Slot() * 0.7; }
};

void CategoryLabels(Svg& svg, const Categories& cats, std::string_view what) {
  const long every = LabelEvery(cats.Slot(), cats.count);
  for (int k = 1; k <= cats.count; ++k) {
    if (!Labelled(k, every)) continue;
    svg.Text(cats.Left(k) + cats.Slot() / 2.0, cats.plot.Bottom() + 15.0, std::to_string(k),
             "middle", " font-size=\"10\"");
  }
  svg.Text(cats.plot.x + cats.plot.w / 2.0, cats.plot.Bottom() + 32.0, what, "middle");
}

// Beyond one category per pixel column, each column of the plot stands for
// the categories that fall in it: the first and last of them and the least
// and greatest of their values that can be shown (none: least > most).
struct Column {
  int first = 0;
  int last = 0;
  double least = HUGE_VAL;
  double most = -HUGE_VAL;
};

template <typename Value>
std::vector<Column> Columns(const Categories& cats, Value value) {
  const auto columns = static_cast<long long>(cats.plot.w);
  std::vector<Column> out(static_cast<std::size_t>(columns));
  for (int k = 1; k <= cats.count; ++k) {
    Column& c = out[static_cast<std::size_t>((k - 1) * columns / cats.count)];
    if (c.first == 0) c.first = k;
    c.last = k;
    const double v = value(k);
    if (!Shown(v)) continue;
    c.least = std::min(c.least, v);
    c.most = std::max(c.most, v);
  }
  return out;
}

std::string Span(std::string_view what, const Column& c) {
  return std::string(what) + " " + std::to_string(c.first) + "\u2013" + std::to_string(c.last);
}

std::string_view TypeColour(char type) {
  return type == 'S' ? SwingColour : type == 'G' ? GeneratorColour : LoadColour;
}

void Legend(Svg& svg, double right, double y,
            const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
  double x = right;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    x -= 8.0 * static_cast<double>(e->first.size()) + 30.0;
    svg.Swatch(x, y - 9.0, e->second);
    svg.Text(x + 14.0, y, e->first);
  }
}

template <typename Net>
void VoltageBand(Svg& svg, const Net& net) {
  const Box plot = BandPlot(0, PlotLeft, PlotRight - PlotLeft);
  PlotTitle(svg, plot, "Bus voltage |V| (p.u.)");
  Legend(svg, plot.x + plot.w, plot.y - 12.0,
         {{"swing (S)", SwingColour}, {"generator (G)", GeneratorColour}, {"load", LoadColour}});

  double lo = LowVoltage - 0.05;
  double hi = HighVoltage + 0.05;
  for (int k = 1; k <= net.NBus; ++k) {
    const double vm = ComplexAbs(net.V[k]);
    if (!Shown(vm)) continue;
    lo = std::min(lo, std::floor((vm - 0.01) / 0.05) * 0.05);
    hi = std::max(hi, std::ceil((vm + 0.01) / 0.05) * 0.05);
  }
  // Both ends on a tick, so that both are labelled.
  const double step = NiceStep(hi - lo, 5);
  lo = std::floor(lo / step + 1e-9) * step;
  hi = std::ceil(hi / step - 1e-9) * step;
  const LinearAxis axis{plot, lo, hi};
  LinearTicks(svg, axis);

  const Categories cats{plot, std::max(net.NBus, 1)};
  const std::vector<char> types = BusTypes(net);
  const bool summary = cats.Slot() < 1.0;
  if (summary) {
    const auto columns = Columns(cats, [&](int k) { return ComplexAbs(net.V[k]); });
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Column& col = columns[c];
      if (col.least > col.most) continue;
      const double top = axis.Y(col.most);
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
    if (summary && type != 'S') continue;
    const double w = summary ? 1.5 : cats.BarWidth();
    const double x = cats.Left(k) + (cats.Slot() - w) / 2.0;
    const double top = axis.Y(vm);
    svg.Bar("bus-bar", x, top, w, plot.Bottom() - top, TypeColour(type),
            "bus " + std::to_string(k) + " " + Utf8Text(net.BusName[k]) + ": |V| " +
                TickText(vm, 0.0001) + " p.u.");
    if (type == 'S' || (type == 'G' && cats.Slot() >= LetterSlot)) {
      svg.Text(x + w / 2.0, top - 3.0, std::string(1, type), "middle",
               " font-size=\"10\" font-weight=\"bold\"");
    }
  }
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
void LinkBand(Svg& svg, const Net& net) {
  const Box plot = BandPlot(1, PlotLeft, PlotRight - PlotLeft);
  PlotTitle(svg, plot, "Link flow (MVA, p.u. of 100 MVA)");

  double top = 0.0;
  for (int k = 1; k <= net.NLink; ++k) {
    const double mva = LinkMva(net.LinkFlow[k]);
    if (Shown(mva)) top = std::max(top, mva);
  }
  const double step = NiceStep(top > 0.0 ? top : 1.0, 5);
  const LinearAxis axis{plot, 0.0, std::ceil((top > 0.0 ? top * 1.05 : 1.0) / step) * step};
  LinearTicks(svg, axis);

  const Categories cats{plot, std::max(net.NLink, 1)};
  if (cats.Slot() < 1.0) {
    const auto columns = Columns(cats, [&](int k) { return LinkMva(net.LinkFlow[k]); });
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Column& col = columns[c];
      if (col.least > col.most) continue;
      const double y = axis.Y(col.most);
      svg.Bar("link-range", plot.x + static_cast<double>(c), y, 1.0, plot.Bottom() - y,
              LinkColour,
              Span("links", col) + ": MVA " + TickText(col.least, 0.00001) + " to " +
                  TickText(col.most, 0.00001) + " p.u.");
    }
    Axes(svg, plot);
    CategoryLabels(svg, cats, "link");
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

// One iteration's record on a log scale: a value per sweep or step; values
// that are zero or not finite have no place on it and are left out.
void LogPlot(Svg& svg, const Box& plot, std::string_view title, std::string_view xName,
             const std::vector<double>& values, std::string_view colour) {
  PlotTitle(svg, plot, title);
  double least = HUGE_VAL;
  double most = 0.0;
  for (const double v : values) {
    if (!(v > 0.0) || !std::isfinite(v)) continue;
    least = std::min(least, v);
    most = std::max(most, v);
  }
  Axes(svg, plot);
  if (most == 0.0) {
    svg.Text(plot.x + plot.w / 2.0, plot.y + plot.h / 2.0, "no values to show", "middle");
    return;
  }
  const int lowDecade = static_cast<int>(std::floor(std::log10(least)));
  const int highDecade = std::max(static_cast<int>(std::ceil(std::log10(most))), lowDecade + 1);
  const auto y = [&](double v) {
    return plot.Bottom() - (std::log10(v) - lowDecade) / (highDecade - lowDecade) * plot.h;
  };
  const int labelEvery = (highDecade - lowDecade + 5) / 6;
  for (int d = lowDecade; d <= highDecade; ++d) {
    svg.Line(plot.x, y(std::pow(10.0, d)), plot.x + plot.w, y(std::pow(10.0, d)), Grid);
    if ((d - lowDecade) % labelEvery == 0) {
      svg.Text(plot.x - 6.0, y(std::pow(10.0, d)) + 4.0, "1e" + std::to_string(d), "end");
    }
  }

  const std::size_t n = values.size();
  const double pad = 10.0;
  const auto x = [&](std::size_t i) {  // i counts from 1
    return n == 1 ? plot.x + plot.w / 2.0
                  : plot.x + pad + (static_cast<double>(i) - 1.0) / static_cast<double>(n - 1) *
                                       (plot.w - 2.0 * pad);
  };
  const long every =
      LabelEvery(n == 1 ? plot.w : x(2) - x(1), static_cast<long>(n));
  for (std::size_t i = 1; i <= n; ++i) {
    if (!Labelled(static_cast<long>(i), every)) continue;
    svg.Text(x(i), plot.Bottom() + 15.0, std::to_string(i), "middle", " font-size=\"11\"");
  }
  svg.Text(plot.x + plot.w / 2.0, plot.Bottom() + 32.0, xName, "middle");

  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 1; i <= n; ++i) {
    const double v = values[i - 1];
    if (!(v > 0.0) || !std::isfinite(v)) continue;
    points.emplace_back(x(i), y(v));
  }
  svg.Polyline(points, colour);
  if (points.size() <= 120) {
    for (const auto& [px, py] : points) svg.Dot(px, py, colour);
  }
}

template <typename Net>
void ConvergenceBand(Svg& svg, const Net& net) {
  const double gap = 72.0;
  const double w = (PlotRight - PlotLeft - gap) / 2.0;
  LogPlot(svg, BandPlot(2, PlotLeft, w), "Gauss\u2013Seidel: voltage change per sweep", "sweep",
          net.SweepChange, SweepColour);
  LogPlot(svg, BandPlot(2, PlotLeft + w + gap, w), "Newton\u2013Raphson: norm per step", "step",
          net.StepNorm, StepColour);
}

// The problem's name, and a line of what was solved and how it ended.
// The heading's problem name stops short of the program's name on its right.
constexpr std::size_t HeadingCharacters = 56;

// UTF-8 text cut to at most `most` characters, the last of them an ellipsis
// where it was longer.
std::string Shortened(const std::string& text, std::size_t most) {
  std::size_t characters = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    if (characters == most - 1) cut = i;
    if (++characters > most) return text.substr(0, cut) + "\u2026";
  }
  return text;
}

template <typename Net>
void Heading(Svg& svg, const Net& net) {
  svg.Text(PlotLeft, 24.0, Shortened(Utf8Text(net.ProblemName), HeadingCharacters), "start",
           " font-size=\"18\" font-weight=\"bold\"");
  svg.Text(PageWidth - 12.0, 24.0, ProgramVersion, "end", " fill=\"#777777\"");
  std::string text = std::to_string(net.NBus) + " buses, " + std::to_string(net.NLink) +
                     " links \u2014 ";
  const std::string steps = std::to_string(net.StepNorm.size()) + " Newton steps";
  const bool converged = !ReportWarns(net);
  text += converged ? "solved in " + steps : "NOT CONVERGED after " + steps;
  text += ", norm " + Chars(net.ConvergeNorm, std::chars_format::scientific, 2)
                          .value_or(ExponentText(net.ConvergeNorm));
  svg.Text(PlotLeft, 44.0, text, "start",
           converged ? " font-size=\"14\"" : " font-size=\"14\" fill=\"#c0392b\"");
}


template <typename Net>
std::string Picture(const Net& net, const RunStamp& stamp) {
  Svg svg(stamp);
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
