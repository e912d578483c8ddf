// The real binary's run from the command line to the saved report: file
// names, the stops before and after the files are opened, what a failed run
// leaves behind, and the standard descriptors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

using Names = std::vector<std::string>;

// The sample case under another problem name.
std::string SampleNamed(const std::string& problem) {
  std::string text = SampleText();
  // The line ends on both sides make this match a whole line, not the word inside another one. If
  // the sample has no such line, the text comes back unchanged.
  const std::string from = "\r\nSample\r\n";
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), "\r\n" + problem + "\r\n");
  return text;
}

// The starting point for the runs in these tests; some add a shell prefix or a broken pipe to it.
RunOptions ClosedStdin() {
  RunOptions options;
  options.closedStdin = true;
  return options;
}

// The last line with its newline. For "a\nb\n" the end is 3, the search backwards from 2 finds the
// newline at 1, and the result is "b\n". Text without an earlier newline comes back whole.
std::string LastLine(const std::string& out) {
  const std::size_t end = out.size() > 0 && out.back() == '\n' ? out.size() - 1 : out.size();
  // The search starts before the final newline, or it would find that one. The test for 0 keeps
  // the unsigned subtraction from wrapping on empty output.
  const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
  return out.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(Driver, AMissingInputIsReportedAndCreatesNothing) {
  ScratchDir dir;
  const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.err, "\a\nFile CASE1.PRN Not Found...IO Error #  2\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(dir.List().empty());
}

// The folder holds CASE1.PRN but not case1.prn, so the typed extension matches no file and the
// message shows the formed name, CASE1.PRN.PRN. A directory in the input's place gives EISDIR, 21,
// under the same words. In none/case1 the folder keeps its lower case.
TEST(Driver, TheInputMessageShowsTheFormedNameWhateverTheCause) {
  const struct {
    const char* argument;
    const char* err;
  } cases[] = {
      {"case1.prn", "\a\nFile CASE1.PRN.PRN Not Found...IO Error #  2\n"},
      {"dir", "\a\nFile DIR.PRN Not Found...IO Error # 21\n"},  // a directory
      {"none/case1", "\a\nFile none/CASE1.PRN Not Found...IO Error #  2\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("CASE1.PRN", SampleText());
    std::filesystem::create_directory(dir.Path() / "DIR.PRN");
    const RunResult run = RunTevo({c.argument}, dir.Path(), ClosedStdin());
    EXPECT_EQ(run.err, c.err) << c.argument;
    EXPECT_EQ(run.exitCode, 1) << c.argument;
    EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "DIR.PRN"})) << c.argument;
  }
}

// The input is valid, so the stop can only come from the report's name. The second round shows
// that a directory differing from that name only in case blocks it too.
TEST(Driver, AReportThatCannotBeCreatedIsFoundBeforeTheInputIsRead) {
  for (const char* report : {"CASE1.SOL", "case1.sol"}) {
    ScratchDir dir;
    dir.Write("CASE1.PRN", SampleText());
    std::filesystem::create_directory(dir.Path() / report);
    const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
    EXPECT_EQ(run.err, "\a\nCannot Create Output File...IO Error # 21\n") << report;
    EXPECT_EQ(run.exitCode, 1);
    // This message comes with the reading of the input, so its absence shows that the report was
    // tried first.
    EXPECT_EQ(run.out.find("READING INPUT FILE"), std::string::npos) << report;
    EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", report}));
  }
}

TEST(Driver, ASolvedCaseWritesItsReportAndEndsWithItsName) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  RunOptions options = ClosedStdin();
  // Fixes the mask, so that the mode checked below does not depend on who runs the tests: 0666
  // without 022 is 0644.
  options.shellPrefix = "umask 022";
  const RunResult run = RunTevo({"case1"}, dir.Path(), options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(LastLine(run.out), "Output saved in file CASE1.SOL\n");
  EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"}));
  const std::string report = dir.Read("CASE1.SOL");
  // Searching backwards from position 0 can only match at the start. The heading is compared up to
  // the version, as the date and time after it change with each run.
  EXPECT_EQ(report.rfind("   AC LOAD OUTPUT: TEVO V1.11  ", 0), 0u);
  EXPECT_NE(report.find("   Problem Name: Sample.    From file CASE1.PRN.\r\n"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((dir.Path() / "CASE1.SOL").c_str(), &info), 0);
  // The mask 0777 drops the file type bits. A file kept private to its owner, 0600, would fail
  // here.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Needs a file system that tells upper from lower case, since two of the rows write a pair of
// input names that differ in nothing else.
TEST(Driver, FilesDifferingOnlyInCaseStandInForTheUpperCaseNames) {
  struct Case {
    Names files;         // written before the run, each holding its own problem name
    std::string problem;  // the one read
    std::string written;  // the report's name
  };
  // "Case1.prn" comes before "case1.PRN" because "C" has a lower byte value than "c". A report
  // already there as Case1.Sol keeps its spelling and is written over, instead of a second one
  // appearing beside it.
  const Case cases[] = {
      {{"case1.prn"}, "case1.prn", "CASE1.SOL"},
      {{"case1.prn", "Case1.Sol"}, "case1.prn", "Case1.Sol"},
      {{"case1.PRN", "Case1.prn"}, "Case1.prn", "CASE1.SOL"},  // the first in byte order
      {{"CASE1.PRN", "case1.prn"}, "CASE1.PRN", "CASE1.SOL"},  // the exact name first
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    // Each file carries its own name as the problem name, so the report tells which of them was
    // read. Its "From file" part cannot, as it shows CASE1.PRN in these rows.
    for (const std::string& file : c.files) dir.Write(file, SampleNamed(file));
    const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
    ASSERT_EQ(run.exitCode, 0) << c.problem << run.err;
    EXPECT_EQ(LastLine(run.out), "Output saved in file " + c.written + "\n");
    const std::string report = dir.Read(c.written);
    EXPECT_NE(report.find("Problem Name: " + c.problem + ".    From file CASE1.PRN."),
              std::string::npos)
        << c.problem;
    Names expected = c.files;
    // A report that replaces a given file adds no name to the folder. The list is sorted
    // afterwards because the listing is in byte order.
    if (std::find(expected.begin(), expected.end(), c.written) == expected.end()) {
      expected.push_back(c.written);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);
  }
}

TEST(Driver, ACaseInASubdirectoryIsReadAndWrittenThere) {
  ScratchDir dir;
  dir.Write("sub/case1.prn", SampleText());
  const RunResult run = RunTevo({"sub/case1"}, dir.Path(), ClosedStdin());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LastLine(run.out), "Output saved in file sub/CASE1.SOL\n");
  EXPECT_NE(run.out.find("AC LOAD FLOW: READING INPUT FILE: sub/CASE1.PRN"), std::string::npos);
  // The report must go beside its input: the working folder holds nothing but sub.
  EXPECT_EQ(dir.List(), Names{"sub"});
  EXPECT_EQ(dir.List("sub"), (Names{"CASE1.SOL", "case1.prn"}));
}

// The extension typed, as tab completion gives it: the file is read when
// CASE.PRN is not there, the report is the same name with .SOL, and the
// messages show the name that was read.
TEST(Driver, ACaseNameWithItsExtensionTypedIsReadAsGiven) {
  ScratchDir dir;
  dir.Write("cases/case14.prn", SampleText());
  const RunResult run = RunTevo({"cases/case14.prn"}, dir.Path(), ClosedStdin());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The name appears as typed, unlike a name given without its extension, which is shown in its
  // formed upper case.
  EXPECT_NE(run.out.find("AC LOAD FLOW: READING INPUT FILE: cases/case14.prn\n"), std::string::npos);
  EXPECT_EQ(LastLine(run.out), "Output saved in file cases/CASE14.SOL\n");
  EXPECT_EQ(dir.List("cases"), (Names{"CASE14.SOL", "case14.prn"}));
  EXPECT_NE(dir.Read("cases/CASE14.SOL").find("From file cases/case14.prn.\r\n"), std::string::npos);

  dir.Write("BAD.Prn", "NBUS 6 N\r\nNLINKS x\r\n");
  const RunResult bad = RunTevo({"BAD.Prn"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err,
            "\a\nError reading a number. Check input data file....IO Error #106\n"
            "  BAD.Prn line 2, item 2 (number of links): \"x\"\n");
  EXPECT_FALSE(dir.Exists("BAD.SOL"));

  // The sample in a folder, named with its extension.
  ScratchDir examples;
  examples.Write("examples/SAMPLE.PRN", SampleText());
  const RunResult sample = RunTevo({"examples/SAMPLE.PRN"}, examples.Path(), ClosedStdin());
  EXPECT_EQ(sample.exitCode, 0) << sample.err;
  EXPECT_EQ(LastLine(sample.out), "Output saved in file examples/SAMPLE.SOL\n");
  EXPECT_EQ(examples.List("examples"), (Names{"SAMPLE.PRN", "SAMPLE.SOL"}));
}

// One run fails while reading, the other while writing. Both must leave the old report byte for
// byte, and no temporary file beside it.
TEST(Driver, AFailedRunLeavesAnEarlierReportAsItWas) {
  const struct {
    const char* what;
    std::string input;
    std::string shellPrefix;
    std::string err;
  } cases[] = {
      {"input error", "NBUS 2 N\r\nLINKS 1\r\n", "",
       "\a\nFatal Error: Second Row Must List Number of Links\n"
       "  CASE1.PRN line 2, item 1 (keyword NLINK): \"LINKS\"\n"},
      // A file size limit fails the report's write; the console goes nowhere.
      {"write error", SampleText(), "ulimit -f 1; exec >/dev/null",
       "\a\nError Writing. Check output disk....IO Error # 27\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("CASE1.PRN", c.input);
    // Written before the run, so the failing run finds a report under the very name it would use.
    dir.Write("CASE1.SOL", "earlier report\r\n");
    RunOptions options = ClosedStdin();
    options.shellPrefix = c.shellPrefix;
    const RunResult run = RunTevo({"case1"}, dir.Path(), options);
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"})) << c.what;
    EXPECT_EQ(dir.Read("CASE1.SOL"), "earlier report\r\n") << c.what;
  }
}

TEST(Driver, AFailedRunCreatesNoEmptyReport) {
  ScratchDir dir;
  // 60 buses exceed the limit of 50, so the run stops on the first line, after the report's
  // creation has been tried.
  dir.Write("CASE1.PRN", "NBUS 60 N\r\nNLINK 1\r\n");
  const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.err,
            "\a\nFatal Error: Problem has too many elements.\n"
            "  CASE1.PRN line 1, item 2 (number of buses): \"60\"\n"
            "  Use \"tevo --large\" for networks beyond 50 buses and 200 links.\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(dir.List(), Names{"CASE1.PRN"});
}

TEST(Driver, ClosedStandardDescriptorsAreNoHindrance) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  RunOptions options = ClosedStdin();
  // With descriptors 1 and 2 closed, the next files opened could be given these numbers, and
  // console text could then end up in one of them. The report must still be complete.
  options.shellPrefix = "exec 1>&- 2>&-";
  const RunResult run = RunTevo({"case1"}, dir.Path(), options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"}));
  EXPECT_NE(dir.Read("CASE1.SOL").find("Solution Found in"), std::string::npos);
}

// The error numbers are those of the system: EPIPE is 32, and /dev/full fails each write with
// ENOSPC, 28. Standard error stays open in both rows, so the message can still be read.
TEST(Driver, AConsoleThatCannotBeWrittenIsTheRunTimeIoStop) {
  const struct {
    const char* what;
    bool brokenPipe;
    std::string shellPrefix;
    std::string err;
  } cases[] = {
      {"closed pipe", true, "", "\a\nRun-time error: input/output failure...IO Error # 32\n"},
      {"full device", false, "exec >/dev/full",
       "\a\nRun-time error: input/output failure...IO Error # 28\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("CASE1.PRN", SampleText());
    RunOptions options = ClosedStdin();
    // Only one of the two settings is in force in each row: the pipe comes from the test's runner,
    // the full device from the shell.
    options.brokenPipeStdout = c.brokenPipe;
    options.shellPrefix = c.shellPrefix;
    const RunResult run = RunTevo({"case1"}, dir.Path(), options);
    EXPECT_EQ(run.exitCode, 1) << c.what;  // not killed by a signal
    EXPECT_EQ(run.err, c.err) << c.what;
    // The console is written before the report is put in place.
    EXPECT_EQ(dir.List(), Names{"CASE1.PRN"}) << c.what;
  }
}

}  // namespace
}  // namespace tevo::testing
