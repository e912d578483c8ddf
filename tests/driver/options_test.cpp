// The option reader: options only before the case name, "--" ending them, a
// lone "-" taken as a name, and the first unknown option stopping the reading.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevo {
namespace {

// One command line and what it must give. An empty unknown means that no option was refused.
struct ParseCase {
  std::vector<std::string> args;
  bool help, version, quiet;
  std::vector<std::string> cases;
  std::string unknown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. A failing row then shows its command line instead of raw bytes.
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

// In "-q -- -- x" the first "--" ends the options and the second is already a name, so cases holds
// "--" and "x". An unknown option leaves cases empty even when a name follows, but keeps what was
// read before it: "-q --Quiet" still has quiet set. Letters are case-sensitive and short options
// cannot be joined, so "-H" and "-qh" are both unknown.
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
  EXPECT_EQ(lines[1], "  -h, --help       this screen and the options");
  EXPECT_EQ(lines[2], "      --version    the program's name and version");
  EXPECT_EQ(lines.back().substr(0, 19), "  --               ");
  // A name too long for the column has its help on the next line, indented.
  std::size_t line = 1;
  for (const OptionRow& row : OptionTable()) {
    // Keeps the last line for "--" and stops the test before the index can pass the end.
    ASSERT_LT(line, lines.size() - 1);
    EXPECT_NE(lines[line].find(row.longName), std::string::npos) << row.longName;
    // A name and its help on one line take at least 19 columns plus the help's length: for -h, 19
    // + 27 = 46. A shorter line cannot hold the help, so it must be on the next one.
    if (lines[line].size() < 19 + row.help.size()) {
      ++line;
      EXPECT_EQ(lines[line], std::string(19, ' ') + std::string(row.help));
    }
    ++line;
  }
  // The index now stands just after the table's rows, so this also proves that no surplus line
  // lies between them and "--".
  EXPECT_EQ(line, lines.size() - 1);
}

// The options with a value: "--jobs N" or "--jobs=N"; an optional value
// only after "=". A value they cannot take is a message, and the reading
// stops there.
struct ValueCase {
  std::vector<std::string> args;
  // Branches is the default kind: it is true in the merge row too, where contingencies is false.
  // Only "=generators" turns it off.
  bool contingencies, branches, generators;
  std::string list;
  // Zero stands for an option that was not given; "--jobs 0" and "--shard 0/4" are refused, so no
  // command line can ask for it.
  int jobs, shardIndex, shardCount;
  bool merge;
  std::vector<std::string> cases;
  std::string invalid;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << " '" << a << "'";
}

class ValueOptionsTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueOptionsTest, ReadsTheValues) {
  const ValueCase& c = GetParam();
  const Options o = ParseOptions(c.args);
  EXPECT_EQ(o.invalid, c.invalid);
  // After a refusal only the message counts. The other values in those rows are filler and are not
  // compared.
  if (!c.invalid.empty()) return;
  EXPECT_EQ(o.contingencies, c.contingencies);
  EXPECT_EQ(o.outageBranches, c.branches);
  EXPECT_EQ(o.outageGenerators, c.generators);
  EXPECT_EQ(o.contingencyList, c.list);
  EXPECT_EQ(o.jobs, c.jobs);
  EXPECT_EQ(o.shardIndex, c.shardIndex);
  EXPECT_EQ(o.shardCount, c.shardCount);
  EXPECT_EQ(o.mergeContingencies, c.merge);
  EXPECT_EQ(o.cases, c.cases);
}

// The word after a bare "--contingencies" is the case, since its optional value comes only after
// "=". "--jobs" does take the next word, even "-2", which is then refused as a number rather than
// read as an option. A list file or a shard turns the study on without "--contingencies".
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ValueOptionsTest,
    ::testing::Values(
        ValueCase{{"--contingencies", "c.m"}, true, true, false, "", 0, 0, 0, false, {"c.m"}, ""},
        ValueCase{{"--contingencies=branches,generators", "c.m"}, true, true, true, "", 0, 0, 0, false, {"c.m"}, ""},
        ValueCase{{"--contingencies=generators", "c.m"}, true, false, true, "", 0, 0, 0, false, {"c.m"}, ""},
        ValueCase{{"--contingency-list", "l.txt", "c.m"}, true, true, false, "l.txt", 0, 0, 0, false, {"c.m"}, ""},
        ValueCase{{"--jobs", "8", "--contingencies", "c.m"}, true, true, false, "", 8, 0, 0, false, {"c.m"}, ""},
        ValueCase{{"--jobs=2", "--shard", "3/4", "c.m"}, true, true, false, "", 2, 3, 4, false, {"c.m"}, ""},
        ValueCase{{"--merge-contingencies", "c.m", "a", "b"}, false, true, false, "", 0, 0, 0, true, {"c.m", "a", "b"}, ""},
        ValueCase{{"--contingencies=lines", "c.m"}, false, false, false, "", 0, 0, 0, false, {},
                  "Option --contingencies takes branches, generators or both (branches,generators), not \"lines\"."},
        ValueCase{{"--jobs", "0", "c.m"}, false, false, false, "", 0, 0, 0, false, {},
                  "Option --jobs takes a number of threads from 1 to 1024, not \"0\"."},
        ValueCase{{"--jobs", "-2", "c.m"}, false, false, false, "", 0, 0, 0, false, {},
                  "Option --jobs takes a number of threads from 1 to 1024, not \"-2\"."},
        ValueCase{{"--jobs"}, false, false, false, "", 0, 0, 0, false, {}, "Option --jobs needs a value: --jobs N."},
        ValueCase{{"--shard", "0/4", "c.m"}, false, false, false, "", 0, 0, 0, false, {},
                  "Option --shard takes K/N, the K-th of N slices (1 <= K <= N), not \"0/4\"."},
        ValueCase{{"--shard=4", "c.m"}, false, false, false, "", 0, 0, 0, false, {},
                  "Option --shard takes K/N, the K-th of N slices (1 <= K <= N), not \"4\"."}));

}  // namespace
}  // namespace tevo
