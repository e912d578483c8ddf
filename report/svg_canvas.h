// The drawing of the result pictures: a page of three bands, each a title
// above a plot, and the pieces the plots are made of (axes, ticks, bars by
// category, columns that stand for many categories, log-scale histories).
// Both the .PRN format's picture and the full case's draw with these.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevo::svg {

// The page: three bands, each a title line above a plot and its axis labels.
constexpr double PageWidth = 960.0;
constexpr double PlotLeft = 64.0;
constexpr double PlotRight = PageWidth - 56.0;  // room for the limit labels
constexpr double TitleHeight = 58.0;
constexpr double BandHeight = 250.0;
constexpr double PlotTop = 30.0;  // within a band, below its title
constexpr double PlotHeight = 180.0;
constexpr double PageHeight = TitleHeight + 3.0 * BandHeight;

constexpr std::string_view Ink = "#222222";
constexpr std::string_view GridColour = "#dddddd";
constexpr std::string_view LimitColour = "#c0392b";
constexpr std::string_view SwingColour = "#7b3294";
constexpr std::string_view GeneratorColour = "#e08214";
constexpr std::string_view LoadColour = "#2c7bb6";

// Coordinates with one decimal, whatever the locale.
std::string Num(double x);

// Values beyond this are left out of a plot, as those that are not finite
// are: their axis could not be drawn, and no picture shows them.
inline constexpr double Plottable = 1e300;
inline bool Shown(double v) { return std::isfinite(v) && std::abs(v) <= Plottable; }

// A value of an axis, with as many decimals as its step needs.
std::string TickText(double x, double step);

// The text of valid UTF-8 as XML character data; U+FFFE, U+FFFF and the
// control characters but tab, which XML 1.0 has no place for, replaced.
std::string Escaped(std::string_view text);

// 1, 2 or 5 times a power of ten: the step that divides span into about
// `parts` parts.
double NiceStep(double span, int parts);

// Every label-th of count categories `slot` pixels apart is labelled, so
// that their numbers stay apart.
long LabelEvery(double slot, long count);

// The first category is labelled too where that leaves room before the next.
bool Labelled(long k, long every);

// Below this slot width bars fill their slots: a gap narrower than a pixel
// would only wash their colour out.
constexpr double NarrowSlot = 3.0;

// Below this slot width only the swing bus keeps its letter above its bar.
constexpr double LetterSlot = 7.0;

struct Box {
  double x, y, w, h;
  double Bottom() const { return y + h; }
};

// The page being drawn: an SVG 1.1 document of PageWidth by PageHeight.
class Canvas {
 public:
  // metadata, where given, is the picture's <metadata> (the run's stamp).
  explicit Canvas(std::string_view metadata = {});
  std::string Finish();

  void Line(double x1, double y1, double x2, double y2, std::string_view colour,
            std::string_view extra = "");
  // A rect with a tooltip.
  void Bar(std::string_view cls, double x, double y, double w, double h, std::string_view colour,
           std::string_view tip);
  void Swatch(double x, double y, std::string_view colour);
  void Text(double x, double y, std::string_view text, std::string_view anchor = "start",
            std::string_view extra = "");
  void Polyline(const std::vector<std::pair<double, double>>& points, std::string_view colour);
  void Dot(double x, double y, std::string_view colour);

 private:
  std::string out_;
};

// The plot of band 0, 1 or 2, from x over w pixels.
Box BandPlot(int band, double x, double w);

void PlotTitle(Canvas& svg, const Box& plot, std::string_view title);

void Axes(Canvas& svg, const Box& plot);

// A linear value axis from lo to hi; y of a value.
struct LinearAxis {
  Box plot;
  double lo, hi;
  double Y(double v) const { return plot.Bottom() - (v - lo) / (hi - lo) * plot.h; }
};

// The axis's values and grid lines at a nice step.
void LinearTicks(Canvas& svg, const LinearAxis& axis);

// The axis from lo to hi widened to ticks at a nice step at both ends, so
// that both are labelled.
LinearAxis TickedAxis(const Box& plot, double lo, double hi);

// Category k (1..count) of a bar chart: its slot's left edge and width.
struct Categories {
  Box plot;
  int count;
  double Slot() const { return plot.w / count; }
  double Left(int k) const { return plot.x + (k - 1) * Slot(); }
  double BarWidth() const { return Slot() < NarrowSlot ? Slot() : Slot() * 0.7; }
};

// The categories' numbers 1..count under the plot, thinned out, and `what`.
void CategoryLabels(Canvas& svg, const Categories& cats, std::string_view what);

// Beyond one category per pixel column, each column of the plot stands for
// the categories that fall in it: the first and last of them and the least
// and greatest of their values that can be shown (none: least > most).
struct Column {
  int first = 0;
  int last = 0;
  double least = HUGE_VAL;
  double most = -HUGE_VAL;
};

// The plot's columns; value(k) of category k.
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

// "buses 1–12": the categories of a column.
std::string Span(std::string_view what, const Column& c);

// The bar colour of a bus of type "S", "G" or "L".
std::string_view TypeColour(char type);

// Swatches and their names, ending at `right`.
void Legend(Canvas& svg, double right, double y,
            const std::vector<std::pair<std::string_view, std::string_view>>& entries);

// One iteration's record on a log scale: a value per sweep or step; values
// that are zero or not finite have no place on it and are left out.
void LogPlot(Canvas& svg, const Box& plot, std::string_view title, std::string_view xName,
             const std::vector<double>& values, std::string_view colour);

// UTF-8 text cut to at most `most` characters, the last of them an ellipsis
// where it was longer.
std::string Shortened(const std::string& text, std::size_t most);

// The page's heading: the title (valid UTF-8, cut so that it stops short of
// the program's name on its right), the program, and a line of what was
// solved and how it ended, in red where it warns.
void PageHeading(Canvas& svg, const std::string& title, std::string_view program,
                 std::string_view outcome, bool warns);

}  // namespace tevo::svg
