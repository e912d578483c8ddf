// The picture of a solved case, rendered by rsvg-convert as a viewer would
// show it: plain SVG, one bar per bus and per link, and every bar and the
// convergence lines really drawn in the PNG.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "report/result_rows.h"
#include "report/svg_picture.h"
#include "support/run_tevo.h"
#include "support/fixtures.h"
#include "support/meshed_network.h"
#include "support/solve_case.h"

namespace tevo {
namespace {

namespace fs = std::filesystem;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  // The darkness of the pixel at (x, y): 0 white, 255 black.
  int Darkness(int x, int y) const {
    const auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return 255 - (p[0] + p[1] + p[2]) / 3;
  }
};

Image ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return Image{};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

struct Rect {
  double x, y, w, h;
};

std::vector<Rect> Bars(const std::string& svg, const std::string& cls) {
  const std::regex bar("<rect class=\"" + cls +
                       "\" x=\"([0-9.]+)\" y=\"([0-9.]+)\" width=\"([0-9.]+)\" "
                       "height=\"([0-9.]+)\"");
  std::vector<Rect> bars;
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), bar); m != std::sregex_iterator();
       ++m) {
    bars.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]),
                    std::stod((*m)[4])});
  }
  return bars;
}

// The darkest pixel within r of (x, y).
int DarkestNear(const Image& png, double x, double y, int r) {
  int darkest = 0;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      const int px = static_cast<int>(x) + dx;
      const int py = static_cast<int>(y) + dy;
      if (px >= 0 && py >= 0 && px < png.width && py < png.height) {
        darkest = std::max(darkest, png.Darkness(px, py));
      }
    }
  }
  return darkest;
}

class PictureOfCase : public ::testing::TestWithParam<std::string> {};

TEST_P(PictureOfCase, RendersOneVisibleBarPerBusAndPerLink) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  }
  Network net;
  testing::SolveCaseFile(net, testing::ReferenceInput(GetParam()));
  const std::string svg = SvgPicture(net, testing::TestStamp());

  // Plain SVG 1.1: nothing that runs or that is fetched.
  EXPECT_NE(svg.find("version=\"1.1\""), std::string::npos);
  for (const char* banned : {"<script", "href", "@import", "url(", "<image", "<foreignObject"}) {
    EXPECT_EQ(svg.find(banned), std::string::npos) << banned;
  }

  testing::ScratchDir dir;
  dir.Write("CASE.SVG", svg);
  const fs::path png = dir.Path() / "CASE.png";
  const std::string command = "rsvg-convert -o '" + png.string() + "' '" +
                              (dir.Path() / "CASE.SVG").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Image image = ReadPng(png);
  EXPECT_EQ(image.width, 960);
  EXPECT_EQ(image.height, 808);

  const auto busBars = Bars(svg, "bus-bar");
  const auto linkBars = Bars(svg, "link-bar");
  ASSERT_EQ(static_cast<int>(busBars.size()), net.NBus);
  ASSERT_EQ(static_cast<int>(linkBars.size()), net.NLink);
  for (const auto* bars : {&busBars, &linkBars}) {
    for (std::size_t k = 0; k < bars->size(); ++k) {
      const Rect& r = (*bars)[k];
      const int middle = static_cast<int>(r.y + r.h / 2);
      EXPECT_GT(r.h, 0.0) << "bar " << k + 1;
      if (r.h < 4.0) continue;  // a low bar is not told apart from the axis below it
      EXPECT_GT(image.Darkness(static_cast<int>(r.x + r.w / 2), middle), 60)
          << "bar " << k + 1 << " is not drawn";
      // The gap to the next bar stays light.
      if (k + 1 < bars->size()) {
        const double gap = (r.x + r.w + (*bars)[k + 1].x) / 2;
        EXPECT_LT(image.Darkness(static_cast<int>(gap), middle), 60)
            << "bar " << k + 1 << " runs into the next";
      }
    }
  }

  // Both convergence lines: a dark pixel at every point of each.
  const std::regex line("<polyline [^>]*points=\"([^\"]+)\"");
  int lines = 0;
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), line); m != std::sregex_iterator();
       ++m) {
    ++lines;
    const std::string points = (*m)[1];
    const std::regex point("([0-9.]+),([0-9.]+)");
    for (auto p = std::sregex_iterator(points.begin(), points.end(), point);
         p != std::sregex_iterator(); ++p) {
      EXPECT_GT(DarkestNear(image, std::stod((*p)[1]), std::stod((*p)[2]), 1), 60)
          << "line " << lines << " at " << (*p)[0];
    }
  }
  EXPECT_EQ(lines, 2);
}

// The numbers under each axis (buses, links, sweeps, steps): they start at 1,
// rise, end at most at the count, and no two run into each other (a digit
// of the sans-serif face is at most 0.64 of the font size wide).
TEST_P(PictureOfCase, AxisNumbersStartAtOneAndStayApart) {
  Network net;
  testing::SolveCaseFile(net, testing::ReferenceInput(GetParam()));
  const std::string svg = SvgPicture(net, testing::TestStamp());
  struct Label {
    double x;
    double size;
    std::string text;
  };
  std::map<double, std::vector<Label>> lines;  // by y
  const std::regex label(
      "<text x=\"([0-9.]+)\" y=\"([0-9.]+)\" text-anchor=\"middle\" "
      "font-size=\"([0-9]+)\">([0-9]+)</text>");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), label); m != std::sregex_iterator();
       ++m) {
    lines[std::stod((*m)[2])].push_back({std::stod((*m)[1]), std::stod((*m)[3]), (*m)[4]});
  }
  // The two convergence plots share the last line: the second starts where
  // the numbers fall.
  std::vector<std::vector<Label>> rows;
  for (const auto& [y, labels] : lines) {
    rows.emplace_back();
    for (const Label& l : labels) {
      if (!rows.back().empty() && std::stoul(l.text) < std::stoul(rows.back().back().text)) {
        rows.emplace_back();
      }
      rows.back().push_back(l);
    }
  }
  const std::size_t counts[] = {static_cast<std::size_t>(net.NBus),
                                static_cast<std::size_t>(net.NLink), net.SweepChange.size(),
                                net.StepNorm.size()};
  const char* axes[] = {"bus", "link", "sweep", "step"};
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<Label>& labels = rows[r];
    const char* y = axes[r];
    const std::size_t count = counts[r];
    ASSERT_FALSE(labels.empty()) << "row " << y;
    EXPECT_EQ(labels.front().text, "1") << "row " << y;
    EXPECT_LE(std::stoul(labels.back().text), count) << "row " << y;
    for (std::size_t i = 1; i < labels.size(); ++i) {
      const Label& a = labels[i - 1];
      const Label& b = labels[i];
      EXPECT_GT(std::stoul(b.text), std::stoul(a.text)) << "row " << y;
      const double halfWidths = 0.64 * a.size * (a.text.size() + b.text.size()) / 2.0;
      EXPECT_GE(b.x - a.x, halfWidths + 2.0) << "row " << y << ": " << a.text << " and " << b.text;
    }
  }
}

// Beyond a bus or link per pixel column, each column shows the range of its
// buses' |V| and its links' MVA: every bus and link falls in one column, the
// ranges are those of the solved values, and the swing bus keeps its bar.
TEST(Picture, ALargeCaseShowsTheRangeOfEveryPixelColumn) {
  const testing::MeshedCase c = testing::GenerateMeshedCase(2000, 7);
  LargeNetwork net;
  testing::SolveCaseText(net, c.text);
  const std::string svg = SvgPicture(net, testing::TestStamp());
  const struct {
    const char* cls;
    const char* what;
    int count;
    std::function<double(int)> value;
    int decimals;
  } bands[] = {
      {"bus-range", "buses", net.NBus, [&](int k) { return ComplexAbs(net.V[k]); }, 4},
      {"link-range", "links", net.NLink, [&](int k) { return LinkMva(net.LinkFlow[k]); }, 5},
  };
  for (const auto& band : bands) {
    const std::regex range(std::string("<rect class=\"") + band.cls +
                           "\" x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"1.0\" height=\"[0-9.]+\" "
                           "fill=\"#[0-9a-f]+\"><title>" + band.what +
                           " ([0-9]+)\xE2\x80\x93([0-9]+): [^ ]+ ([0-9.]+) to ([0-9.]+) p.u.</title>");
    int next = 1;
    double lastX = 0.0;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), range);
         m != std::sregex_iterator(); ++m) {
      const int first = std::stoi((*m)[2]);
      const int last = std::stoi((*m)[3]);
      EXPECT_EQ(first, next) << band.cls;
      EXPECT_GE(last, first);
      EXPECT_GT(std::stod((*m)[1]), lastX - 0.5) << band.cls;
      lastX = std::stod((*m)[1]) + 1.0;
      double least = HUGE_VAL, most = -HUGE_VAL;
      for (int k = first; k <= last; ++k) {
        least = std::min(least, band.value(k));
        most = std::max(most, band.value(k));
      }
      const double unit = std::pow(10.0, -band.decimals);
      EXPECT_NEAR(std::stod((*m)[4]), least, unit) << band.what << " " << first;
      EXPECT_NEAR(std::stod((*m)[5]), most, unit) << band.what << " " << first;
      next = last + 1;
    }
    EXPECT_EQ(next, band.count + 1) << band.cls << ": every one in a column";
  }
  EXPECT_EQ(Bars(svg, "bus-bar").size(), 1u);  // the swing bus
  EXPECT_EQ(Bars(svg, "link-bar").size(), 0u);
}

// Whatever bytes the names hold, the picture is XML a viewer reads: markup
// characters escaped, control bytes and the two characters XML has no place
// for (U+FFFE, U+FFFF) replaced, other bytes read as code page 437.
TEST(Picture, AnyNameGivesAPictureAViewerReads) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  }
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  const std::string nasty = "<&\"'>\x01\x1F\x7F\xEF\xBF\xBE\xEF\xBF\xBF]]>";  // valid UTF-8
  net.ProblemName = nasty;
  net.BusName[2] = nasty;
  net.LinkName[3] = "\x82" + nasty;  // not UTF-8: code page 437
  testing::ScratchDir dir;
  dir.Write("CASE.SVG", SvgPicture(net, testing::TestStamp()));
  const std::string command = "rsvg-convert -o '" + (dir.Path() / "CASE.png").string() + "' '" +
                              (dir.Path() / "CASE.SVG").string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadPng(dir.Path() / "CASE.png").width, 960);
}

// The problem name in the heading: kept up to 56 characters, else cut to 55
// and an ellipsis so that it stops short of the program's name on its right;
// a character of several bytes is never split.
TEST(Picture, ALongProblemNameIsCutBeforeTheProgramsName) {
  const std::string e = "\xC3\xA9";  // e acute
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string e56, e55;
  for (int i = 0; i < 56; ++i) e56 += e;
  for (int i = 0; i < 55; ++i) e55 += e;
  const struct {
    std::string name;
    std::string heading;
  } cases[] = {
      {"Sample", "Sample"},
      {std::string(56, 'A'), std::string(56, 'A')},
      {std::string(57, 'A'), std::string(55, 'A') + ellipsis},
      {std::string(200, 'B'), std::string(55, 'B') + ellipsis},
      {e56, e56},
      {e56 + "x", e55 + ellipsis},
      {"A&B", "A&amp;B"},
      {"A\xEF\xBF\xBE\xEF\xBF\xBF\x07<", "A\xEF\xBF\xBD\xEF\xBF\xBD &lt;"},
  };
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  for (const auto& c : cases) {
    net.ProblemName = c.name;
    const std::string svg = SvgPicture(net, testing::TestStamp());
    const std::string head = "font-size=\"18\" font-weight=\"bold\">";
    const std::size_t at = svg.find(head);
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = at + head.size();
    EXPECT_EQ(svg.substr(from, svg.find("</text>", from) - from), c.heading) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureOfCase, ::testing::Values("SAMPLE", "SYNTH50M"));

}  // namespace
}  // namespace tevo
