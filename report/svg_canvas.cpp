/*
 * Builds an SVG page as one growing string. Canvas opens the document when constructed, its
 * drawing methods append one element after another, and Finish supplies the closing tag; since SVG
 * paints in document order, what is drawn later covers what came before. The free functions turn
 * values into pixels through a LinearAxis, a Categories or the log scale inside LogPlot, then draw
 * through Canvas, which writes its coordinates with Num. NiceStep sets both the widening of an
 * axis and its grid, and LabelEvery with Labelled thins the numbers under bar charts and histories
 * alike.
 */
#include "report/svg_canvas.h"

#include <charconv>
#include <optional>
#include <system_error>

namespace tevo::svg {

namespace {

// Room for any double in fixed form: 309 digits, a sign, a point and the
// decimals; a smaller buffer gave the bytes of a failed conversion.
constexpr std::size_t FixedRoom = 400;

// The number of digits of k (k >= 1).
int Digits(long k) {
  int digits = 1;
  while (k >= 10) {
    k /= 10;
    ++digits;
  }
  return digits;
}

// x as to_chars writes it with these arguments, or nothing where it does
// not fit the room.
template <typename... Format>
std::optional<std::string> Chars(double x, Format... format) {
  char text[FixedRoom];
  const auto result = std::to_chars(text, text + sizeof text, x, format...);
  // On failure the buffer's contents are unspecified, so they are dropped and the caller picks
  // another form.
  if (result.ec != std::errc{}) return std::nullopt;
  return std::string(text, result.ptr);
}

// x with three significant digits and an exponent ("2.5e+46"): every value
// fits that form.
std::string ExponentText(double x) {
  return Chars(x, std::chars_format::general, 3).value_or(std::isnan(x) ? "NaN" : "Inf");
}

}  // namespace

// A coordinate far off the page (a bar of a value beyond its axis) is
// written in the exponent form, which SVG reads too.
std::string Num(double x) {
  if (std::abs(x) >= 1e9) return ExponentText(x);
  return Chars(x, std::chars_format::fixed, 1).value_or(ExponentText(x));
}

// A value of a million or more, whose digits would run past the plot's
// margin, is written in the exponent form.
std::string TickText(double x, double step) {
  // Written as a negation so that NaN, which fails every comparison, takes this branch too.
  if (!(std::abs(x) < 1e6)) return ExponentText(x);
  int decimals = 0;
  // Counts the decimals until the step becomes whole: 0.05 gives 0.05, 0.5 and then 5, so two
  // decimals, and 1.1 reads "1.10". The tolerance is for steps such as 0.1 that binary cannot hold
  // exactly, and the cap of six ends the search for a step that never becomes whole.
  while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) -
                                  std::round(step * std::pow(10.0, decimals))) > 1e-9) {
    ++decimals;
  }
  return Chars(x, std::chars_format::fixed, decimals).value_or(ExponentText(x));
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8; either becomes U+FFFD, EF BF BD. The
    // index moves on by two here and by one in the loop, past all three bytes.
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
      // The cast below matters where char is signed: the bytes of a multi-byte character would be
      // negative there and be taken for control characters.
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

// span must be positive, as the logarithm of zero gives no decade. For a span of 0.2 in 5 parts
// raw is 0.04 and decade 0.01; 0.01 and 0.02 are too small, so the step is 0.05. A raw of 0.07 is
// past 5 times its decade and gets 0.1.
double NiceStep(double span, int parts) {
  const double raw = span / parts;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= raw) return m * decade;
  }
  return 10.0 * decade;
}

// 1, 2 or 5 times a power of ten, so that labels of that many digits stay
// apart (a digit is about 6 pixels wide at the labels' size).
long LabelEvery(double slot, long count) {
  // Sized for the widest number, that of the last category, plus 3 pixels between neighbours. With
  // 118 categories 8 pixels apart the room is 21 pixels: 1 and 2 give 8 and 16, so every 5th is
  // labelled, at 40. Reaching count also ends the search, however narrow the slot.
  const double room = 6.0 * Digits(count) + 3.0;
  for (long decade = 1;; decade *= 10) {
    for (const long m : {1L, 2L, 5L}) {
      if (slot * static_cast<double>(m * decade) >= room || m * decade >= count) {
        return m * decade;
      }
    }
  }
}

// With every at 5 the labels are 1, 5, 10 and so on; with 2 the 1 is dropped, as it would stand
// right beside the 2.
bool Labelled(long k, long every) { return k % every == 0 || (k == 1 && every != 2); }

Canvas::Canvas(std::string_view metadata) {
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
          Num(PageWidth) + "\" height=\"" + Num(PageHeight) + "\" viewBox=\"0 0 " +
          Num(PageWidth) + " " + Num(PageHeight) +
          "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  if (!metadata.empty()) out_ += "<metadata>" + Escaped(metadata) + "</metadata>\n";
  // The white background comes before all drawing, or it would cover it.
  out_ += "<rect x=\"0\" y=\"0\" width=\"" + Num(PageWidth) + "\" height=\"" + Num(PageHeight) +
          "\" fill=\"#ffffff\"/>\n";
}

// The closing tag goes onto a copy, so out_ itself stays open.
std::string Canvas::Finish() { return out_ + "</svg>\n"; }

// extra follows directly after the stroke's closing quote, so it must begin with a space and hold
// complete attributes. Neither it nor colour is escaped.
void Canvas::Line(double x1, double y1, double x2, double y2, std::string_view colour,
                  std::string_view extra) {
  out_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
          Num(y2) + "\" stroke=\"" + std::string(colour) + "\"" + std::string(extra) + "/>\n";
}

// y is the top edge, since y grows downwards in SVG. Only tip is escaped; cls and colour go in as
// they are.
void Canvas::Bar(std::string_view cls, double x, double y, double w, double h,
                 std::string_view colour, std::string_view tip) {
  out_ += "<rect class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
          "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\" fill=\"" +
          std::string(colour) + "\"><title>" + Escaped(tip) + "</title></rect>\n";
}

void Canvas::Swatch(double x, double y, std::string_view colour) {
  out_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"10\" height=\"10\" fill=\"" +
          std::string(colour) + "\"/>\n";
}

void Canvas::Text(double x, double y, std::string_view text, std::string_view anchor,
                  std::string_view extra) {
  out_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" +
          std::string(anchor) + "\"" + std::string(extra) + ">" + Escaped(text) + "</text>\n";
}

void Canvas::Polyline(const std::vector<std::pair<double, double>>& points,
                      std::string_view colour) {
  // A line needs two points; a lone one is left to the dots that LogPlot adds.
  if (points.size() < 2) return;
  out_ += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
          "\" stroke-width=\"1.5\" points=\"";
  for (const auto& [x, y] : points) out_ += Num(x) + "," + Num(y) + " ";
  // The space after the last point becomes the quote that closes the attribute.
  out_.back() = '"';
  out_ += "/>\n";
}

void Canvas::Dot(double x, double y, std::string_view colour) {
  out_ += "<circle cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"2.5\" fill=\"" +
          std::string(colour) + "\"/>\n";
}

// Band 1 has its plot from y = 58 + 250 + 30 = 338 down to 518, which leaves 70 pixels of the band
// for the labels below it.
Box BandPlot(int band, double x, double w) {
  return Box{x, TitleHeight + band * BandHeight + PlotTop, w, PlotHeight};
}

void PlotTitle(Canvas& svg, const Box& plot, std::string_view title) {
  svg.Text(plot.x, plot.y - 12.0, title, "start", " font-size=\"14\" font-weight=\"bold\"");
}

void Axes(Canvas& svg, const Box& plot) {
  svg.Line(plot.x, plot.y, plot.x, plot.Bottom(), Ink);
  svg.Line(plot.x, plot.Bottom(), plot.x + plot.w, plot.Bottom(), Ink);
}

void LinearTicks(Canvas& svg, const LinearAxis& axis) {
  const double step = NiceStep(axis.hi - axis.lo, 5);
  // Counted in steps, so that no sum drifts and no tick reads "-0.0".
  const auto first = static_cast<long>(std::ceil(axis.lo / step - 1e-9));
  // The slack of 1e-9 steps keeps the end ticks when a division lands a hair off a whole number.
  // An axis from 0.9 to 1.1 at 0.05 runs from 18 to 22, and 18.000000000000004 would otherwise
  // round up to 19 and lose the lowest line.
  const auto last = static_cast<long>(std::floor(axis.hi / step + 1e-9));
  for (long i = first; i <= last; ++i) {
    const double v = i == 0 ? 0.0 : static_cast<double>(i) * step;
    const double y = axis.Y(v);
    svg.Line(axis.plot.x, y, axis.plot.x + axis.plot.w, y, GridColour);
    svg.Text(axis.plot.x - 6.0, y + 4.0, TickText(v, step), "end");
  }
}

LinearAxis TickedAxis(const Box& plot, double lo, double hi) {
  const double step = NiceStep(hi - lo, 5);
  // For 0.87 to 1.1 the step is 0.05, and the ends become 17 and 22 steps, 0.85 and 1.1. The slack
  // keeps an end that already lies on a tick from moving out by a whole step.
  return LinearAxis{plot, std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step};
}

void CategoryLabels(Canvas& svg, const Categories& cats, std::string_view what) {
  const long every = LabelEvery(cats.Slot(), cats.count);
  for (int k = 1; k <= cats.count; ++k) {
    if (!Labelled(k, every)) continue;
    svg.Text(cats.Left(k) + cats.Slot() / 2.0, cats.plot.Bottom() + 15.0, std::to_string(k),
             "middle", " font-size=\"10\"");
  }
  svg.Text(cats.plot.x + cats.plot.w / 2.0, cats.plot.Bottom() + 32.0, what, "middle");
}

std::string Span(std::string_view what, const Column& c) {
  return std::string(what) + " " + std::to_string(c.first) + "\u2013" + std::to_string(c.last);
}

std::string_view TypeColour(char type) {
  // Any letter other than S and G gets the load colour.
  return type == 'S' ? SwingColour : type == 'G' ? GeneratorColour : LoadColour;
}

void Legend(Canvas& svg, double right, double y,
            const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
  double x = right;
  // Laid out from the right edge leftwards, last entry first, so that they read in the given
  // order. Each takes 8 pixels per byte of its name and 30 for the swatch and gaps: "load" takes
  // 62.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    x -= 8.0 * static_cast<double>(e->first.size()) + 30.0;
    svg.Swatch(x, y - 9.0, e->second);
    svg.Text(x + 14.0, y, e->first);
  }
}

void LogPlot(Canvas& svg, const Box& plot, std::string_view title, std::string_view xName,
             const std::vector<double>& values, std::string_view colour) {
  PlotTitle(svg, plot, title);
  double least = HUGE_VAL;
  double most = 0.0;
  for (const double v : values) {
    if (!(v > 0.0) || !Shown(v)) continue;
    least = std::min(least, v);
    most = std::max(most, v);
  }
  Axes(svg, plot);
  // most is still zero only if no value was positive and plottable; least would then be infinite
  // and have no decade.
  if (most == 0.0) {
    svg.Text(plot.x + plot.w / 2.0, plot.y + plot.h / 2.0, "no values to show", "middle");
    return;
  }
  const int lowDecade = static_cast<int>(std::floor(std::log10(least)));
  // At least one decade high, as equal values at a power of ten would otherwise make y divide by
  // zero.
  const int highDecade = std::max(static_cast<int>(std::ceil(std::log10(most))), lowDecade + 1);
  const auto y = [&](double v) {
    return plot.Bottom() - (std::log10(v) - lowDecade) / (highDecade - lowDecade) * plot.h;
  };
  // A sixth of the decades, rounded up, so at most seven labels: from 1e-7 to 1 there are 7
  // decades, and every second one is labelled.
  const int labelEvery = (highDecade - lowDecade + 5) / 6;
  for (int d = lowDecade; d <= highDecade; ++d) {
    svg.Line(plot.x, y(std::pow(10.0, d)), plot.x + plot.w, y(std::pow(10.0, d)), GridColour);
    if ((d - lowDecade) % labelEvery == 0) {
      svg.Text(plot.x - 6.0, y(std::pow(10.0, d)) + 4.0, "1e" + std::to_string(d), "end");
    }
  }

  const std::size_t n = values.size();
  const double pad = 10.0;
  const auto x = [&](std::size_t i) {  // i counts from 1
    // A single value stands in the middle, where the general formula would divide by n - 1 = 0.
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
    // A value left out still keeps its place along the axis, so the line runs straight across the
    // gap and the later points stay above their own numbers.
    if (!(v > 0.0) || !Shown(v)) continue;
    points.emplace_back(x(i), y(v));
  }
  svg.Polyline(points, colour);
  // Beyond this many points the dots would crowd the line, so it stands alone.
  if (points.size() <= 120) {
    for (const auto& [px, py] : points) svg.Dot(px, py, colour);
  }
}

std::string Shortened(const std::string& text, std::size_t most) {
  std::size_t characters = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    // Remembers where the last permitted character starts, as the ellipsis takes its place if the
    // text proves longer. With most = 5, "abcdefgh" becomes "abcd" and the ellipsis, while "abcde"
    // stays whole. Cutting at a first byte never splits a character. most must be at least 1, or
    // the subtraction wraps.
    if (characters == most - 1) cut = i;
    if (++characters > most) return text.substr(0, cut) + "\u2026";
  }
  return text;
}

void PageHeading(Canvas& svg, const std::string& title, std::string_view program,
                 std::string_view outcome, bool warns) {
  // The title stops short of the program's name on its right.
  constexpr std::size_t TitleCharacters = 56;
  svg.Text(PlotLeft, 24.0, Shortened(title, TitleCharacters), "start",
           " font-size=\"18\" font-weight=\"bold\"");
  svg.Text(PageWidth - 12.0, 24.0, program, "end", " fill=\"#777777\"");
  svg.Text(PlotLeft, 44.0, outcome, "start",
           warns ? " font-size=\"14\" fill=\"#c0392b\"" : " font-size=\"14\"");
}

}  // namespace tevo::svg
