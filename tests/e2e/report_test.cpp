// The report of the real binary: the structure of the example case's .SOL,
// line by line, and the on-screen review with its three pauses.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// A field written by the value writer: fixed form with five significant
// digits, exponent form, or the two markers.
const std::string Value9 = R"(( *-?[0-9]+(\.[0-9]+)?|[ -][0-9]\.[0-9]{2}E[+-][0-9]{2}|UNBOUNDED))";

// Checks a row as the values of width w following the fixed part `head`,
// each value after `gap`; every value fits, so the row has its full width.
void ExpectRow(const std::string& row, const std::string& head, int values, const std::string& gap,
               int w) {
  const std::size_t width = head.size() + static_cast<std::size_t>(values) * (gap.size() + w);
  ASSERT_EQ(row.size(), width) << row;
  EXPECT_EQ(row.substr(0, head.size()), head);
  for (int v = 0; v < values; ++v) {
    const std::size_t at = head.size() + static_cast<std::size_t>(v) * (gap.size() + w);
    EXPECT_EQ(row.substr(at, gap.size()), gap) << row;
    const std::string field = row.substr(at + gap.size(), static_cast<std::size_t>(w));
    EXPECT_TRUE(Matches(field, Value9)) << "field '" << field << "' of " << row;
  }
}

std::string Pad(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

struct Link {
  int from;
  int to;
  const char* r;
  const char* x;
  const char* b;
};

// The example's links and their input values as the value writer writes them
// in fields of 8.
const Link ExampleLinks[] = {
    {1, 2, " 0.10000", " 0.20000", "0.020000"}, {1, 4, "0.050000", " 0.20000", "0.020000"},
    {1, 5, "0.080000", " 0.30000", "0.030000"}, {2, 3, "0.050000", " 0.25000", "0.030000"},
    {2, 4, "0.050000", " 0.10000", "0.010000"}, {2, 5, " 0.10000", " 0.30000", "0.020000"},
    {2, 6, "0.070000", " 0.20000", "0.025000"}, {3, 5, " 0.12000", " 0.26000", "0.025000"},
    {3, 6, "0.020000", " 0.10000", "0.010000"}, {4, 5, " 0.20000", " 0.40000", "0.040000"},
    {5, 6, " 0.10000", " 0.30000", "0.030000"},
};

TEST(Report, ExampleCaseFileHasTheExactStructure) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", SampleText());
  RunOptions closed;
  closed.closedStdin = true;
  const RunResult run = RunTevo({"SAMPLE"}, dir.Path(), closed);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string text = dir.Read("SAMPLE.SOL");
  std::string bare = text;
  for (auto at = bare.find("\r\n"); at != std::string::npos; at = bare.find("\r\n", at))
    bare.erase(at, 2);
  EXPECT_EQ(bare.find_first_of("\r\n"), std::string::npos) << "every line ends with CR LF";

  const auto lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_TRUE(
      Matches(lines[0],
              R"(   AC LOAD OUTPUT: TEVO V1\.11  (1[0-2]|[1-9])/(3[01]|[12][0-9]|[1-9])/[0-9]{4}  )"
              R"(( [0-9]|1[0-9]|2[0-3]):( [0-9]|[1-5][0-9]):( [0-9]|[1-5][0-9]))"))
      << lines[0];
  const std::vector<std::string> head = {
      "",
      "   Problem Name: Sample.    From file SAMPLE.PRN.",
      "",
      "   6 Buses   11  Links",
      "",
      "                         Input Data (p.u.)",
      "                 LINK            R       X      Bcap(1/2) ",
      "",
  };
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[1 + i], head[i]) << i + 1;

  for (int k = 1; k <= 11; ++k) {
    const Link& link = ExampleLinks[k - 1];
    EXPECT_EQ(lines[8 + static_cast<std::size_t>(k)],
              "  " + Pad(std::to_string(k), 3) + " " + Pad("Link_" + std::to_string(k), 20) +
                  "   " + link.r + "  " + link.x + "  " + link.b);
  }

  EXPECT_EQ(lines[20], "");
  // The count in 7 columns: at least one step, at most the limit of 500.
  EXPECT_TRUE(
      Matches(lines[21], "Solution Found in (?=.{7} )( *[1-9][0-9]{0,2}) Newton Iterations "))
      << lines[21];
  EXPECT_TRUE(Matches(lines[22], R"(The Converge norm is  [0-9]\.[0-9]{10}E[-+][0-9]{2})"))
      << lines[22];
  EXPECT_EQ(lines[23], "");
  EXPECT_EQ(lines[24], "                                  Results (p.u.)");
  EXPECT_EQ(lines[25],
            "   BUS               CURRENT               VOLTAGE           NET INPUT S=VI*");
  EXPECT_EQ(lines[26], "                  |I|        <(deg.)    |V|      <(deg.)      Sp      Sq");
  EXPECT_EQ(lines[27], "");
  for (int k = 1; k <= 6; ++k) {
    ExpectRow(lines[27 + static_cast<std::size_t>(k)],
              " " + Pad(std::to_string(k), 3) + " " + Pad("Bus_" + std::to_string(k), 10), 6, " ",
              9);
  }
  ExpectRow(lines[34], " Losses" + std::string(48, ' '), 2, " ", 9);
  EXPECT_EQ(lines[35], "");
  EXPECT_EQ(lines[36], "   LINKS                        FLOWS                        ");
  EXPECT_EQ(lines[37], "      i  j           Pij(Ws)   Qij(VARs)  Pji(Ws)   Qji(VARs)    MVA");
  for (int k = 1; k <= 11; ++k) {
    const Link& link = ExampleLinks[k - 1];
    ExpectRow(lines[37 + static_cast<std::size_t>(k)],
              " " + Pad(std::to_string(k), 3) + Pad(std::to_string(link.from), 3) +
                  Pad(std::to_string(link.to), 3) + Pad("Link_" + std::to_string(k), 10),
              5, " ", 9);
  }
  EXPECT_EQ(lines[49], "");

  // The angle columns hold the negated angles: the independent solution of
  // this case has bus 4 at |V| 0.9914519 and angle -4.2228605 degrees, and
  // the swing bus at angle 0.
  EXPECT_EQ(lines[31].substr(35, 20), "   0.99145    4.2229");
  EXPECT_EQ(lines[28].substr(45, 10), "         0");
}

struct ReviewCase {
  const char* name;
  bool closedStdin;
};

class ReviewTest : public ::testing::TestWithParam<ReviewCase> {};

// The review flag on: the screen report pauses after the input table, after
// the losses line and after the blank line that closes the flows table, and
// leaves out the convergence lines; without keys the waits end at once.
TEST_P(ReviewTest, ScreenPausesThreeTimesWithoutConvergenceLines) {
  std::string input = SampleText();
  const auto firstLineEnd = input.find("\r\n");
  ASSERT_NE(firstLineEnd, std::string::npos);
  input.replace(0, firstLineEnd, "NBUS 6 Y");
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", input);
  RunOptions options;
  options.closedStdin = GetParam().closedStdin;
  // A hanging key wait is killed rather than left to block the test run.
  options.shellPrefix = "exec timeout -s KILL 60 \"$0\" \"$@\"";
  const RunResult run = RunTevo({"SAMPLE"}, dir.Path(), options);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const std::string& out = run.out;
  const std::string prompt = "Press Any Key To Continue...\n";
  std::vector<std::size_t> at;
  for (auto p = out.find(prompt); p != std::string::npos; p = out.find(prompt, p + 1))
    at.push_back(p);
  ASSERT_EQ(at.size(), 3u) << out;
  const std::string lastLink =
      "  " + Pad("11", 3) + " " + Pad("Link_11", 20) + "    0.10000   0.30000  0.030000\n";
  EXPECT_EQ(out.substr(at[0] - lastLink.size(), lastLink.size()), lastLink);
  EXPECT_EQ(out.substr(at[0] + prompt.size(), 49),
            "                                  Results (p.u.)\n");
  const auto losses = out.rfind("\n Losses", at[1]);
  ASSERT_NE(losses, std::string::npos);
  EXPECT_EQ(at[1] - losses, 1u + 75u + 1u) << "the second pause follows the losses line";
  EXPECT_EQ(out.substr(at[1] + prompt.size(), 9), "\n   LINKS");
  EXPECT_EQ(out.substr(at[2] - 2, 2), "\n\n") << "a blank line closes the flows table";
  const auto lastFlow = out.rfind('\n', at[2] - 3);
  ASSERT_NE(lastFlow, std::string::npos);
  EXPECT_EQ(out.substr(lastFlow + 1, 10), "  11  5  6");
  EXPECT_EQ(out.find("Solution Found"), std::string::npos);
  EXPECT_EQ(out.find("Converge norm"), std::string::npos);

  const std::string report = dir.Read("SAMPLE.SOL");
  EXPECT_EQ(report.find("Press Any Key"), std::string::npos);
  EXPECT_NE(report.find("\r\nSolution Found in "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(StandardInput, ReviewTest,
                         ::testing::Values(ReviewCase{"Closed", true}, ReviewCase{"AtEnd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tevo::testing
