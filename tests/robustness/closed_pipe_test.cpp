// A pipe that its reader closes in the middle of a run, as `tevo SAMPLE |
// head -1` does: the run ends cleanly with its report, or with the one worded
// message of the failed console write, but is never killed by the signal of
// the pipe. The write that fails may be the closing line, which comes after
// the report is in place, so a failed run may leave a whole new report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "robustness/report_check.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(Robustness, AReaderThatLeavesAfterTheFirstLineEndsTheRunWithoutASignal) {
  if (std::system("command -v bash >/dev/null 2>&1 && command -v head >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "bash or head is missing";
  }
  // Each run races the reader's exit against the program's later writes, so
  // several runs see the pipe close at different places.
  for (int run = 0; run < 5; ++run) {
    ScratchDir dir;
    dir.Write("SAMPLE.PRN", SampleText());
    const std::string script = "cd " + Quote(dir.Path().string()) + " && " + Quote(TEVO_BINARY) +
                               " SAMPLE </dev/null 2>err | head -1 >first; echo ${PIPESTATUS[0]} >status";
    ASSERT_EQ(std::system(("bash -c " + Quote(script)).c_str()), 0);
    EXPECT_EQ(dir.Read("first"), "AC LOAD FLOW: READING INPUT FILE: SAMPLE.PRN\n");
    const std::string status = dir.Read("status");
    const std::string err = dir.Read("err");
    if (status == "0\n") {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(dir.Exists("SAMPLE.SOL"));
    } else {
      EXPECT_EQ(status, "1\n") << "a status above 128 is a death by signal";
      EXPECT_EQ(err, "\a\nRun-time error: input/output failure...IO Error # 32\n");
    }
    if (dir.Exists("SAMPLE.SOL")) {
      EXPECT_EQ(CheckCompleteReport(dir.Read("SAMPLE.SOL"), 6, 11), "");
    }
    EXPECT_EQ(dir.List().size(), dir.Exists("SAMPLE.SOL") ? 5u : 4u) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace tevo::testing
