// The texts of the result files: names as UTF-8 and reals as the shortest
// text that reads back to the same double.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "report/shortest_number.h"
#include "report/utf8_text.h"

namespace tevo {
namespace {

TEST(Utf8Text, KeepsUtf8AndReadsAnythingElseAsCodePage437) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"Bus_1", "Bus_1"},
      {"", ""},
      {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},                    // valid UTF-8 stays
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                      // the euro sign
      {"Caf\x82", "Caf\xC3\xA9"},                            // 0x82: e acute
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // a frame's top
      {"\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},                  // an overlong '/'
      {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},          // a surrogate
      {"\xFF", "\xC2\xA0"},                                  // the last byte
      {"a\xC3", "a\xE2\x94\x9C"},                            // a cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.bytes), c.text) << c.bytes;
}

TEST(ShortestNumber, IsTheShortestTextOfTheSameDouble) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},           {1.05, "1.05"},         {-0.7, "-0.7"},
      {100.0, "100"},         {1e37, "1e+37"},        {1e-7, "1e-07"},
      {0.0, "0"},             {-0.0, "-0"},           {5e-324, "5e-324"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestNumber(c.x), c.text);
}

}  // namespace
}  // namespace tevo
