// The run in-process: the order of its first steps, the stops before the
// case is read, and the clock that the report headings take.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/run_stop.h"
#include "support/memory_device.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::MemoryDevice;
using testing::ScratchDir;

// Handed to RunProgram as its clock, so the heading is the same on each run. Month, day, minute
// and second have one digit on purpose to show the padding: the date comes out as 3/7/1994, the
// time as 14: 5: 9.
DateTime FixedClock() { return DateTime{1994, 3, 7, 14, 5, 9}; }

// One run from start to stop, done wholly in the constructor. The console and the report file are
// locals there, so both are destroyed before a test looks at the folder; the device is a member
// because its text is read afterwards.
struct InProcessRun {
  MemoryDevice device;
  int exitCode = -1;
  std::string stopMessage;
  bool stopped = false;

  explicit InProcessRun(const std::vector<std::string>& args) {
    Console console(device);
    OutputFile report;
    try {
      // A normal return gives the exit code here; a RunStop carries its own. Another exception
      // would leave the constructor and fail the test.
      exitCode = RunProgram(args, console, report, FixedClock);
    } catch (const RunStop& stop) {
      stopped = true;
      stopMessage = stop.Message();
      exitCode = stop.ExitCode();
    }
  }
};

// Only the last part of the name is put in upper case: the folder stays as given, while case1
// becomes CASE1.PRN.
TEST(RunProgram, AMissingInputStopsAtItsOpenWithTheFormedName) {
  ScratchDir dir;
  const std::string base = dir.Path().string() + "/";
  InProcessRun run({base + "case1"});
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.stopMessage, "");  // CheckIo has shown it
  EXPECT_EQ(run.exitCode, ExitFailure);
  // The error number is right-aligned in three columns, so ENOENT shows as "#  2".
  EXPECT_EQ(run.device.err, "\a\nFile " + base + "CASE1.PRN Not Found...IO Error #  2\n");
  EXPECT_TRUE(dir.List().empty());
}

TEST(RunProgram, AReportThatCannotBeCreatedStopsBeforeTheReadingFrame) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", "NBUS 1 N\r\n");
  // A directory under the report's name makes the creation fail with EISDIR, 21, whatever the
  // user's permissions are.
  std::filesystem::create_directory(dir.Path() / "CASE1.SOL");
  InProcessRun run({dir.Path().string() + "/case1"});
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.device.err, "\a\nCannot Create Output File...IO Error # 21\n");
  EXPECT_EQ(run.device.out.find("READING INPUT FILE"), std::string::npos);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE1.PRN", "CASE1.SOL"}));
}

TEST(RunProgram, AnInputErrorRemovesTheTemporaryReportOnTheWayOut) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", "BUSES 1\r\n");
  dir.Write("CASE1.SOL", "earlier report");
  InProcessRun run({dir.Path().string() + "/case1"});
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.stopMessage, "Fatal Error: First Row Must List Number of Buses\n  " +
                                 dir.Path().string() +
                                 "/CASE1.PRN line 1, item 1 (keyword NBUS): \"BUSES\"");
  // The frame's message was written, then the reader stopped.
  EXPECT_NE(run.device.out.find("AC LOAD FLOW: READING INPUT FILE: "), std::string::npos);
  // The exact listing would also show a temporary file left behind.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE1.PRN", "CASE1.SOL"}));
  EXPECT_EQ(dir.Read("CASE1.SOL"), "earlier report");
}

TEST(RunProgram, ASolvedCaseTakesItsHeadingsFromTheClockAndEndsWithTheReportName) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", testing::SampleText());
  const std::string base = dir.Path().string() + "/";
  InProcessRun run({base + "case1"});
  ASSERT_FALSE(run.stopped) << run.stopMessage << run.device.err;
  EXPECT_EQ(run.exitCode, ExitSuccess);
  const std::string heading = "   AC LOAD OUTPUT: TEVO V1.11  3/7/1994  14: 5: 9";
  // The two extra characters take in the line end, so nothing may follow the seconds.
  EXPECT_EQ(dir.Read("CASE1.SOL").substr(0, heading.size() + 2), heading + "\r\n");
  EXPECT_NE(run.device.out.find(heading + "\n"), std::string::npos);  // the screen copy
  const std::string last = "Output saved in file " + base + "CASE1.SOL\n";
  ASSERT_GE(run.device.out.size(), last.size());
  EXPECT_EQ(run.device.out.substr(run.device.out.size() - last.size()), last);
  EXPECT_EQ(run.device.err, "");
}

}  // namespace
}  // namespace tevo
