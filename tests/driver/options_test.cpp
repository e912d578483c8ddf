// The option reader: options only before the case name, "--" ending them, a
// lone "-" taken as a name, and the first unknown option stopping the reading.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevo {
namespace {

struct ParseCase {
  std::vector<std::string> args;
  bool help, version, quiet;
  std::vector<std::string> cases;
  std::string unknown;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << "args";
  for (const auto& a : c.args) *os << " '" << a << "'";
}

class ParseOptionsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseOptionsTest, ReadsTheOptionsInFrontOfTheCase) {
  const ParseCase& c = GetParam();
  const Options o = ParseOptions(c.args);
  EXPECT_EQ(o.help, c.help);
  EXPECT_EQ(o.version, c.version);
  EXPECT_EQ(o.quiet, c.quiet);
  EXPECT_EQ(o.cases, c.cases);
  EXPECT_EQ(o.unknown, c.unknown);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptionsTest,
    ::testing::Values(
        ParseCase{{}, false, false, false, {}, ""},
        ParseCase{{"case1"}, false, false, false, {"case1"}, ""},
        ParseCase{{"-h"}, true, false, false, {}, ""},
        ParseCase{{"--help"}, true, false, false, {}, ""},
        ParseCase{{"--version"}, false, true, false, {}, ""},
        ParseCase{{"-q", "case1"}, false, false, true, {"case1"}, ""},
        ParseCase{{"--quiet", "case1"}, false, false, true, {"case1"}, ""},
        // After the case name nothing is an option.
        ParseCase{{"case1", "-q"}, false, false, false, {"case1", "-q"}, ""},
        ParseCase{{"--", "-q"}, false, false, false, {"-q"}, ""},
        ParseCase{{"-q", "--", "--", "x"}, false, false, true, {"--", "x"}, ""},
        ParseCase{{"-"}, false, false, false, {"-"}, ""},
        ParseCase{{"-x", "case1"}, false, false, false, {}, "-x"},
        ParseCase{{"-q", "--Quiet"}, false, false, true, {}, "--Quiet"},
        ParseCase{{"-qh"}, false, false, false, {}, "-qh"},
        ParseCase{{"-H"}, false, false, false, {}, "-H"}));

TEST(OptionHelpLines, ListEveryRowOfTheTableAndTheEndOfOptions) {
  const std::vector<std::string> lines = OptionHelpLines();
  ASSERT_EQ(lines.size(), OptionTable().size() + 2);
  EXPECT_EQ(lines[1], "  -h, --help       this screen and the options");
  EXPECT_EQ(lines[2], "      --version    the program's name and version");
  EXPECT_EQ(lines.back().substr(0, 19), "  --               ");
  for (std::size_t i = 0; i < OptionTable().size(); ++i) {
    EXPECT_NE(lines[i + 1].find(OptionTable()[i].longName), std::string::npos);
  }
}

}  // namespace
}  // namespace tevo
