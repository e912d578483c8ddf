// tevo --large: the real binaries on a case beyond the fixed tables, on a
// small case against the default run, and on counts it must refuse before it
// allocates anything.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

using Names = std::vector<std::string>;

// The lines of the console, without the heading's date and time.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("AC LOAD OUTPUT:") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The 118-bus network converted by the real importer: the numbers of a flow
// row stand apart, a bus row's number and an input row's take the wider
// column too, and the run ends as any solved run.
TEST(Large, SolvesTheConvertedNetworkAndWidensTheNumberColumns) {
  ScratchDir dir;
  dir.Write("case118.m", ReadFile(std::filesystem::path(TEVO_TEST_DATA) / "import" / "case118.m"));
  RunOptions importer;
  importer.program = TEVO_IMPORTER;
  ASSERT_EQ(RunTevo({"--large", "case118.m"}, dir.Path(), importer).exitCode, 0);

  const RunResult run = RunTevo({"--large", "case118"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.ends_with("Output saved in file CASE118.SOL\n")) << run.out;
  ASSERT_EQ(dir.List(), (Names{"CASE118.PRN", "CASE118.SOL", "case118.m"}));

  const std::string report = dir.Read("CASE118.SOL");
  EXPECT_NE(report.find("\r\n   118 Buses   186  Links\r\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      report, std::regex("\r\nSolution Found in +[0-9]+ Newton Iterations \r\n")));
  // Link 160 joins buses 100 and 101; bus 118's row and link 186's input row.
  EXPECT_NE(report.find("\r\n  160 100 101  Link_160  -0.16801   0.22918   0.17039  -0.25143"
                        "   0.29389\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("\r\n  118 WHuntngd__V2   0.38180   -177.45   0.94943   -21.893  "),
            std::string::npos);
  EXPECT_NE(report.find("\r\n   186             Link_186   0.016400  0.054400  0.0067800\r\n"),
            std::string::npos);
  // Every flow row starts with the link's number and its two buses, as the
  // table gives them, each in four columns: the widest number (186) and a
  // space.
  const std::vector<std::string> rows = SplitCrLf(dir.Read("CASE118.PRN"));
  ASSERT_EQ(rows.size(), 4u + 118u + 186u);
  auto inFour = [](const std::string& number) { return std::string(4 - number.size(), ' ') + number; };
  for (int l = 1; l <= 186; ++l) {
    std::istringstream row(rows[static_cast<std::size_t>(4 + 118 + l - 1)]);
    std::string name, from, to;
    row >> name >> from >> to;
    const std::string start = "\r\n " + inFour(std::to_string(l)) + inFour(from) + inFour(to) +
                              std::string(10 - name.size(), ' ') + name + " ";
    EXPECT_NE(report.find(start), std::string::npos) << "the flow row of link " << l;
  }
}

// A case the fixed tables hold gives, with --large, the report of the
// default run: the values agree far below the printed digits.
TEST(Large, ASmallCaseGivesTheDefaultReport) {
  ScratchDir plain, large;
  const std::string sample = SampleText();
  plain.Write("SAMPLE.PRN", sample);
  large.Write("SAMPLE.PRN", sample);
  const RunResult a = RunTevo({"SAMPLE"}, plain.Path());
  const RunResult b = RunTevo({"--large", "SAMPLE"}, large.Path());
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(b.exitCode, 0);
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(Lines(b.out), Lines(a.out));
  EXPECT_EQ(ReportBody(large.Read("SAMPLE.SOL")), ReportBody(plain.Read("SAMPLE.SOL")));
  EXPECT_EQ(large.List(), plain.List());
}

struct Refusal {
  const char* counts;  // the first two rows
  const char* shell;   // commands run before the program
  const char* message;
  const char* location;  // the line after the message, if any
};

class LargeRefusal : public ::testing::TestWithParam<Refusal> {};

// Counts beyond the large mode's cap, or beyond the memory the process may
// take, stop with a worded message before the tables are allocated.
TEST_P(LargeRefusal, StopsBeforeAllocating) {
  ScratchDir dir;
  dir.Write("BIG.PRN", std::string(GetParam().counts) + "Big\r\n1 1 0\r\n");
  RunOptions options;
  options.shellPrefix = GetParam().shell;
  const RunResult run = RunTevo({"--large", "BIG"}, dir.Path(), options);
  EXPECT_EQ(run.exitCode, 1);
  const std::string location = GetParam().location;
  EXPECT_EQ(run.err, std::string("\a\nFatal Error: ") + GetParam().message + "\n" +
                         (location.empty() ? "" : location + "\n"));
  EXPECT_EQ(run.out.find("Output saved"), std::string::npos);
  EXPECT_EQ(dir.List(), Names{"BIG.PRN"});
}

INSTANTIATE_TEST_SUITE_P(
    Counts, LargeRefusal,
    ::testing::Values(
        Refusal{"NBUS 10000001 N\r\nNLINK 1\r\n", "", "Problem has too many elements.",
                "  BIG.PRN line 1, item 2 (number of buses): \"10000001\""},
        Refusal{"NBUS 10 N\r\nNLINK 1E8\r\n", "", "Problem has too many elements.",
                "  BIG.PRN line 2, item 2 (number of links): \"1E8\""},
        Refusal{"NBUS 9000000 N\r\nNLINK 9000000\r\n", "ulimit -v 400000",
                "Not enough memory for the network matrices.", ""}));

// The result files are of the fixed tables only: asked for with --large, the
// run stops before it starts, as for any usage error.
TEST(Large, RefusesTheResultFiles) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", SampleText());
  for (const char* option : {"--json", "--csv", "--svg"}) {
    const RunResult run = RunTevo({"--large", option, "SAMPLE"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2) << option;
    EXPECT_EQ(run.out, "") << option;
    EXPECT_EQ(run.err,
              "The result files (--json, --csv, --svg) are not written for --large cases. Try "
              "\"tevo --help\".\n")
        << option;
    EXPECT_EQ(dir.List(), Names{"SAMPLE.PRN"}) << option;
  }
}

}  // namespace
}  // namespace tevo::testing
