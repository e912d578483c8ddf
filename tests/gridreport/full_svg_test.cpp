// The picture of a full case, parsed as XML by expat (which also checks that
// it is UTF-8): a bar and two limit marks per bus, red where |V| lies outside
// the bus's own limits, a loading bar per rated branch in service and a grey
// one per unrated, the 100 % line, and pixel columns for a large case.
#include "gridreport/full_svg.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <map>
#include <string>
#include <vector>

#include "grid_fixture.h"

namespace tevo::testing {
namespace {

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;   // its own character data
  std::string title;  // the text of a <title> inside it
};

struct Parsed {
  bool wellFormed = false;
  std::string error;
  std::vector<Element> elements;
  std::vector<std::size_t> open;  // the indices of the open elements
};

Parsed ParseXml(const std::string& text) {
  Parsed parsed;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &parsed);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& p = *static_cast<Parsed*>(data);
        Element e;
        e.name = name;
        for (int i = 0; attributes[i] != nullptr; i += 2)
          e.attributes[attributes[i]] = attributes[i + 1];
        p.open.push_back(p.elements.size());
        p.elements.push_back(e);
      },
      [](void* data, const XML_Char*) { static_cast<Parsed*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
    auto& p = *static_cast<Parsed*>(data);
    if (p.open.empty()) return;
    Element& e = p.elements[p.open.back()];
    e.text.append(s, static_cast<std::size_t>(length));
    if (p.open.size() >= 2 && e.name == "title") {
      p.elements[p.open[p.open.size() - 2]].title.append(s, static_cast<std::size_t>(length));
    }
  });
  parsed.wellFormed =
      XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  if (!parsed.wellFormed) parsed.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return parsed;
}

std::vector<Element> OfClass(const Parsed& p, const std::string& cls) {
  std::vector<Element> out;
  for (const Element& e : p.elements) {
    const auto found = e.attributes.find("class");
    if (found != e.attributes.end() && found->second == cls) out.push_back(e);
  }
  return out;
}

constexpr const char* Red = "#c0392b";

TEST(FullSvg, BarsAndMarksOfTheHandWorkedCase) {
  const GridCase c = SmallGridCase();
  const Parsed svg = ParseXml(gridreport::FullSvgText(c.grid, c.solution, TestHeading()));
  ASSERT_TRUE(svg.wellFormed) << svg.error;
  ASSERT_FALSE(svg.elements.empty());
  EXPECT_EQ(svg.elements[0].name, "svg");

  const std::vector<Element> buses = OfClass(svg, "bus-bar");
  ASSERT_EQ(buses.size(), 3u);
  EXPECT_EQ(buses[0].title, "bus 10 North: |V| 1.0000 p.u., limits 0.9500 to 1.0500");
  EXPECT_EQ(buses[2].title, "bus 30 South: |V| 0.9374 p.u., limits 0.9500 to 1.0500, below VMIN");
  EXPECT_NE(buses[0].attributes.at("fill"), Red);
  EXPECT_EQ(buses[2].attributes.at("fill"), Red);
  EXPECT_EQ(OfClass(svg, "limit-mark").size(), 6u);

  // Row 1 is rated and over its rating, row 2 unrated, row 3 out of
  // service (no bar).
  const std::vector<Element> links = OfClass(svg, "link-bar");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].title, "branch row 1 (10-20): loading 125.6% of 80.0 MVA");
  EXPECT_EQ(links[0].attributes.at("fill"), Red);
  const std::vector<Element> unrated = OfClass(svg, "link-unrated");
  ASSERT_EQ(unrated.size(), 1u);
  EXPECT_EQ(unrated[0].title, "branch row 2 (20-30): unrated");

  bool hundred = false;
  for (const Element& e : svg.elements) hundred = hundred || (e.name == "text" && e.text == "100%");
  EXPECT_TRUE(hundred);
  // The history: one point per iterate.
  std::size_t dots = 0;
  for (const Element& e : svg.elements) dots += e.name == "circle";
  EXPECT_EQ(dots, c.solution.history.size());
}

// Beyond a bus or branch per pixel column, each column is one range rect;
// the swing bus keeps its bar.
TEST(FullSvg, ALargeCaseShowsPixelColumns) {
  const GridCase c = ChainGridCase(2000);
  const Parsed svg = ParseXml(gridreport::FullSvgText(c.grid, c.solution, TestHeading()));
  ASSERT_TRUE(svg.wellFormed) << svg.error;
  EXPECT_EQ(OfClass(svg, "bus-bar").size(), 1u);
  EXPECT_EQ(OfClass(svg, "link-bar").size(), 0u);
  const std::size_t columns = OfClass(svg, "bus-range").size();
  EXPECT_GT(columns, 800u);
  EXPECT_LE(columns, 840u);
  EXPECT_GT(OfClass(svg, "link-range").size(), 700u);
  EXPECT_EQ(OfClass(svg, "limit-mark").size(), 2 * columns);
}

// Names of any bytes still give XML in UTF-8, and values that are not
// finite get no bar.
TEST(FullSvg, AnyNameAndValueGiveWellFormedUtf8) {
  GridCase c = HugeGridCase();
  c.grid.buses[0].name = "<&\"'>\x01\x1F\x7F\xEF\xBF\xBE]]>";
  const Parsed svg = ParseXml(gridreport::FullSvgText(c.grid, c.solution, TestHeading()));
  ASSERT_TRUE(svg.wellFormed) << svg.error;
  EXPECT_EQ(OfClass(svg, "bus-bar").size(), 2u);  // the third |V| is NaN
}

}  // namespace
}  // namespace tevo::testing
