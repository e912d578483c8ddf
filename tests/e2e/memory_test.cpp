// Inputs larger than any case and memory or stack that runs out: each is a
// worded stop with exit 1 that leaves no report behind, never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/sanitizer.h"

namespace tevo::testing {
namespace {

using Names = std::vector<std::string>;

TEST(Memory, AnInputLargerThanTheLimitIsRefusedBeforeMemoryRunsOut) {
  ScratchDir dir;
  // A sparse file of 1 GiB, and a device without end.
  dir.Write("HUGE.PRN", "");
  std::filesystem::resize_file(dir.Path() / "HUGE.PRN", 1ull << 30);
  std::filesystem::create_symlink("/dev/zero", dir.Path() / "ZERO.PRN");
  dir.Write("ZERO.SOL", "earlier report");
  for (const char* name : {"huge", "zero"}) {
    RunOptions options;
#ifndef TEVO_UNDER_ASAN
    options.shellPrefix = "ulimit -v 262144";  // far below the 1 GiB
#endif
    const RunResult run = RunTevo({name}, dir.Path(), options);
    EXPECT_EQ(run.exitCode, 1) << name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(run.err, "\a\nFile " + upper + ".PRN is larger than 64 MiB.\n") << name;
  }
  EXPECT_EQ(dir.List(), (Names{"HUGE.PRN", "ZERO.PRN", "ZERO.SOL"}));
  EXPECT_EQ(dir.Read("ZERO.SOL"), "earlier report");
}

// The tables of --large are sized from the counts, and its input may be
// larger too: a case with 64 MiB of blanks after its rows is refused by
// default and read with --large.
TEST(Memory, LargeReadsAnInputBeyondTheDefaultLimit) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText() + std::string((64u << 20) + 1, ' '));
  const RunResult refused = RunTevo({"case1"}, dir.Path());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "\a\nFile CASE1.PRN is larger than 64 MiB.\n");
  EXPECT_EQ(dir.List(), Names{"CASE1.PRN"});
  const RunResult run = RunTevo({"-q", "--large", "case1"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"}));
}

TEST(Memory, TheFileEndsAtItsFirstCtrlZ) {
  // What follows a Ctrl-Z is never read: here, bytes that no case holds, up
  // to the limit. A regular file beyond the limit is refused from its size,
  // unread, whatever it holds.
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText() + "\x1a" + std::string(1000, '\0'));
  std::filesystem::resize_file(dir.Path() / "CASE1.PRN", 1ull << 26);
  const RunResult run = RunTevo({"case1"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"}));
  std::filesystem::remove(dir.Path() / "CASE1.SOL");
  std::filesystem::resize_file(dir.Path() / "CASE1.PRN", (1ull << 26) + 1);
  const RunResult over = RunTevo({"case1"}, dir.Path());
  EXPECT_EQ(over.exitCode, 1);
  EXPECT_EQ(over.err, "\a\nFile CASE1.PRN is larger than 64 MiB.\n");
  EXPECT_EQ(dir.List(), Names{"CASE1.PRN"});
}

// The limit is kept before memory is taken: a regular file beyond it is
// refused from its size, under an address-space limit far below it (which
// reading it first ran into), and a stream without end is never held beyond
// the limit (its room used to double past it).
TEST(Memory, TheLimitIsKeptBeforeMemoryIsTaken) {
  ScratchDir dir;
  dir.Write("HUGE.PRN", "");
  std::filesystem::resize_file(dir.Path() / "HUGE.PRN", 5ull << 30);
  std::filesystem::create_symlink("/dev/zero", dir.Path() / "ZERO.PRN");
  const struct {
    std::vector<std::string> args;
    const char* limit;  // KiB of address space
    const char* message;
  } cases[] = {
      {{"-q", "--large", "HUGE"}, "1000000", "File HUGE.PRN is larger than 4096 MiB."},
      {{"-q", "HUGE"}, "20000", "File HUGE.PRN is larger than 64 MiB."},
      {{"-q", "ZERO"}, "160000", "File ZERO.PRN is larger than 64 MiB."},
  };
  for (const auto& c : cases) {
    RunOptions options;
#ifndef TEVO_UNDER_ASAN
    options.shellPrefix = std::string("ulimit -v ") + c.limit;
#endif
    const RunResult run = RunTevo(c.args, dir.Path(), options);
    EXPECT_EQ(run.exitCode, 1) << c.args[1];
    EXPECT_EQ(run.out, "") << c.args[1];
    EXPECT_EQ(run.err, std::string("\a\n") + c.message + "\n") << c.args[1];
  }
  EXPECT_EQ(dir.List(), (Names{"HUGE.PRN", "ZERO.PRN"}));
}

// Any address-space limit, however small, ends the run with its report or
// with a worded message: never an abort, a signal or a temporary file left.
TEST(Memory, EveryAddressSpaceLimitEndsInAReportOrAWordedStop) {
#ifdef TEVO_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
#else
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  int reports = 0;
  int stops = 0;
  // Below the room its own image takes, exec itself cannot map the program
  // and the kernel ends the process with a signal before any of its code
  // runs: the limits start where --version runs to its end, which depends
  // on the build.
  int first = 1000;
  for (;; first += 100) {
    RunOptions probe;
    probe.shellPrefix = "ulimit -v " + std::to_string(first);
    if (RunTevo({"--version"}, dir.Path(), probe).exitCode == 0) break;
    ASSERT_LT(first, 100000) << "tevo --version never runs";
  }
  for (int kib = first; kib <= first + 9000; kib += 100) {
    RunOptions options;
    options.shellPrefix = "ulimit -v " + std::to_string(kib);
    const RunResult run = RunTevo({"case1"}, dir.Path(), options);
    const std::string at = std::to_string(kib) + " KiB: " + run.err;
    if (run.exitCode == 0) {
      ++reports;
      EXPECT_EQ(run.err, "") << at;
      EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"})) << at;
      std::filesystem::remove(dir.Path() / "CASE1.SOL");
    } else if (run.exitCode == 1) {
      ++stops;
      const bool worded = run.err == "\a\nRun-time error: not enough memory.\n" ||
                          run.err == "\a\nFatal Error: Not enough memory for the network matrices.\n";
      EXPECT_TRUE(worded) << at;
      EXPECT_EQ(dir.List(), Names{"CASE1.PRN"}) << at;
    } else {
      // Below some limit the loader cannot map the C library (127 from the
      // shell); but tevo must never die by a signal.
      EXPECT_LT(run.exitCode, 128) << at;
      EXPECT_EQ(run.err.find("terminate"), std::string::npos) << at;
    }
  }
  EXPECT_GT(reports, 0);
  EXPECT_GT(stops, 0);
#endif
}

}  // namespace
}  // namespace tevo::testing
