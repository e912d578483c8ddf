// The usage screen of the real binary: shown for any argument count but one,
// with the key wait after line 23, and a line on standard error where
// options follow the case name; its sample case solves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "report/usage_text.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

struct UsageCase {
  std::vector<std::string> args;
  int exitCode;
  std::string err = "";
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.args.size() << " arguments";
  for (const auto& a : c.args) *os << " '" << a << "'";
}

class UsageScreenTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageScreenTest, ShowsTheWholeScreenAndOpensNoFile) {
  ScratchDir dir;
  const RunResult run = RunTevo(GetParam().args, dir.Path());
  EXPECT_EQ(run.out, UsageScreen(""));
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_TRUE(dir.List().empty());
}

// Options after the case name are names to the format, so the screen is
// shown; standard error says how the command was meant. After "--", or
// where more than one name would be left, nothing is said.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageScreenTest,
    ::testing::Values(
        UsageCase{{}, 2}, UsageCase{{"ONE", "TWO"}, 2},
        UsageCase{{"SAMPLE", "--json"}, 2, "Options come before the case name: tevo --json SAMPLE\n"},
        UsageCase{{"-q", "SAMPLE", "--json", "-q", "--csv"},
                  2,
                  "Options come before the case name: tevo -q --json -q --csv SAMPLE\n"},
        UsageCase{{"--", "SAMPLE", "--json"}, 2}, UsageCase{{"ONE", "TWO", "--svg"}, 2},
        UsageCase{{"SAMPLE", "--jsn"}, 2}));

TEST(UsageScreen, WaitsForOneKeyAndDoesNotHangWhenStandardInputIsClosed) {
  ScratchDir dir;
  RunOptions closed;
  closed.closedStdin = true;
  const RunResult run = RunTevo({}, dir.Path(), closed);
  EXPECT_EQ(run.out, UsageScreen(""));
  EXPECT_EQ(run.exitCode, 2);
}

// Everything of a report but its heading's date and time and the file name.
std::string WithoutHeading(const std::string& report) {
  const auto second = report.find("\r\n");
  const auto fromFile = report.find(".    From file ");
  const auto lineEnd = report.find("\r\n", fromFile);
  if (second == std::string::npos || fromFile == std::string::npos) return report;
  return report.substr(second, fromFile - second) + report.substr(lineEnd);
}

class UsageSampleTest : public ::testing::TestWithParam<const char*> {};

// Lines 26 to 46 of the screen, saved as a file, are the example case.
TEST_P(UsageSampleTest, LinesTwentySixToFortySixReadAndSolve) {
  ScratchDir dir;
  const auto screen = SplitLines(RunTevo({}, dir.Path()).out, "\n");
  ASSERT_EQ(screen.size(), 47u);  // 46 lines and the prompt after line 23
  std::string sample;
  for (std::size_t i = 26; i <= 46; ++i) sample.append(screen[i]).append(GetParam());
  EXPECT_EQ(sample, UsageSample(GetParam()));
  dir.Write("USAGE.PRN", sample);

  const RunResult run = RunTevo({"USAGE"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string report = dir.Read("USAGE.SOL");
  EXPECT_NE(report.find("   Problem Name: Sample.    From file USAGE.PRN.\r\n"), std::string::npos);
  EXPECT_NE(report.find("Solution Found in "), std::string::npos);

  dir.Write("SAMPLE.PRN", SampleText());
  ASSERT_EQ(RunTevo({"SAMPLE"}, dir.Path()).exitCode, 0);
  EXPECT_EQ(WithoutHeading(report), WithoutHeading(dir.Read("SAMPLE.SOL")));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, UsageSampleTest, ::testing::Values("\n", "\r\n"));

}  // namespace
}  // namespace tevo::testing
