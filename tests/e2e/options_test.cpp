// The options of the real binary: --version, --help's option list, -q, "--"
// and an unknown option; each checked with its streams, exit code and files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/usage_text.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"
#include "tevo_version.h"

namespace tevo::testing {
namespace {

// The directory starts empty, so exit code 0 with "case1" after the option shows that the missing
// CASE1.PRN is not an error here. The pair "-q", "--version" shows that quiet does not suppress
// the version line.
TEST(Options, VersionShowsTheNameAndVersionAndReadsNothing) {
  ScratchDir dir;
  // Only the first element names its type: the loop deduces the list's element type from it, and
  // the bare braces after it convert to that type.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--version", "case1"}, {"-q", "--version"}}) {
    const RunResult run = RunTevo(args, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    // The project's version, whatever the report heading says.
    EXPECT_EQ(run.out, "TEVO V" TEVO_VERSION "\n");
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(Options, AnUnknownOptionIsNamedAndExitsWith2) {
  ScratchDir dir;
  // The case is present and solvable, so a run that passed over the bad option would leave
  // CASE1.SOL and fail the directory check at the end.
  dir.Write("CASE1.PRN", SampleText());
  // "-qh" shows that short options cannot be joined behind one dash, and "--HELP" that option
  // names are matched by case, although case names are not: "case1" finds CASE1.PRN.
  for (const char* option : {"-x", "--verbose", "-qh", "--HELP"}) {
    const RunResult run = RunTevo({option, "case1"}, dir.Path());
    EXPECT_EQ(run.exitCode, 2) << option;
    EXPECT_EQ(run.out, "") << option;
    EXPECT_EQ(run.err, std::string("Unknown option \"") + option + "\". Try \"tevo --help\".\n");
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE1.PRN"});
}

TEST(Options, HelpShowsTheUsageScreenThenTheOptions) {
  ScratchDir dir;
  for (const char* option : {"-h", "--help"}) {
    const RunResult run = RunTevo({option}, dir.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const std::string screen = UsageScreen("");
    // This must be an ASSERT: output shorter than the screen fails here, before the substr below
    // would throw for a start beyond the end.
    ASSERT_EQ(run.out.substr(0, screen.size()), screen);
    // The rest of the output is compared as a whole, so adding, rewording or moving an option
    // means changing this text too.
    EXPECT_EQ(run.out.substr(screen.size()),
              "\n"
              "Options, before <filename>:\n"
              "  -h, --help       this screen and the options\n"
              "      --version    the program's name and version\n"
              "  -q, --quiet      nothing on standard output; errors and warnings still on "
              "standard error\n"
              "      --json       also CASE.JSON: the results at full precision, for scripts\n"
              "      --csv        also CASE-BUSES.CSV and CASE-LINKS.CSV, for spreadsheets\n"
              "      --svg        also CASE.SVG: a picture of voltages, flows and convergence\n"
              "      --large      cases of any size, by the sparse engine\n"
              "      --q-limits   case files: hold generators within their reactive limits\n"
              "      --flat-start case files: start load buses at 1 p.u. and 0 degrees\n"
              "      --timings    the time of each stage on standard error\n"
              "      --contingencies[=KINDS]\n"
              "                   case files: the N-1 study, each branch (KINDS: "
              "branches,generators) out in turn\n"
              "      --contingency-list LIST\n"
              "                   case files: the outages of a list file instead\n"
              "      --jobs N     solve the outages on N threads (default: every core)\n"
              "      --shard K/N  solve the K-th of N slices of the outages only\n"
              "      --merge-contingencies\n"
              "                   <filename> SHARD-FILES...: join the files of --shard into "
              "the study's\n"
              "  --               ends the options (for a case name that starts with -)\n");
  }
  EXPECT_TRUE(dir.List().empty());
}

TEST(Options, QuietWritesTheSameReportAndNothingOnStandardOutput) {
  // Two directories keep the reports apart, since both runs write the same file name, SAMPLE.SOL.
  ScratchDir loud, quiet;
  loud.Write("SAMPLE.PRN", SampleText());
  quiet.Write("SAMPLE.PRN", SampleText());
  const RunResult normal = RunTevo({"SAMPLE"}, loud.Path());
  ASSERT_EQ(normal.exitCode, 0);
  for (const char* option : {"-q", "--quiet"}) {
    const RunResult run = RunTevo({option, "SAMPLE"}, quiet.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReportBody(quiet.Read("SAMPLE.SOL")), ReportBody(loud.Read("SAMPLE.SOL")));
  }
}

TEST(Options, QuietSkipsTheReviewPagesAndStillShowsErrors) {
  ScratchDir dir;
  std::string review = SampleText();
  // Four characters replace four, so only the flag after the bus count changes and the rest of the
  // case stays as it was. The text must occur in the sample: otherwise find returns npos and
  // replace throws.
  review.replace(review.find(" 6 N"), 4, " 6 Y");
  dir.Write("REVIEW.PRN", review);
  // The second row begins with LINKS where the other cases have NLINK, which is what the run stops
  // on.
  dir.Write("BAD.PRN", "NBUS 6 N\r\nLINKS 11\r\n");
  RunOptions keys;
  keys.stdinText = "";  // no key to give: a wait would end at once anyway
  const RunResult run = RunTevo({"-q", "review"}, dir.Path(), keys);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(dir.Exists("REVIEW.SOL"));

  const RunResult bad = RunTevo({"-q", "bad"}, dir.Path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  // With a start position of 0, rfind can match only at the very beginning, so this checks the
  // first lines of the message and leaves what follows them open.
  EXPECT_EQ(bad.err.rfind("\a\nFatal Error: Second Row Must List Number of Links\n", 0), 0u)
      << bad.err;
  EXPECT_FALSE(dir.Exists("BAD.SOL"));
}

TEST(Options, DoubleDashLetsACaseNameStartWithADash) {
  ScratchDir dir;
  dir.Write("-CASE.PRN", SampleText());
  // The name is given in lower case and still becomes -CASE in both file names, with its dash
  // kept.
  const RunResult run = RunTevo({"--", "-case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Output saved in file -CASE.SOL\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("-CASE.SOL"));
}

TEST(Options, ACaseCountOtherThanOneAfterTheOptionsShowsTheUsageScreen) {
  ScratchDir dir;
  // No case name, an option after the name, and two names. Only the second gets a hint on standard
  // error, with its words put in the accepted order.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--"}, ""},
      {{"a", "-q"}, "Options come before the case name: tevo -q a\n"},
      {{"--", "a", "b"}, ""},
  };
  for (const auto& c : cases) {
    const RunResult run = RunTevo(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    // The screen goes to standard output although the exit code is 2, where an unknown option
    // leaves that stream empty. It appears for "a", "-q" as well, so a late -q does not silence
    // it.
    EXPECT_EQ(run.out, UsageScreen(""));
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_TRUE(dir.List().empty());
}

}  // namespace
}  // namespace tevo::testing
