/*
 * Runs the console routines against a device held in memory and checks what reaches it. Each test
 * builds a Console on a MemoryDevice, calls one routine and compares the output and error text,
 * and in places the cursor the Console keeps. For frames the terminal output is fed to a
 * ScreenGrid, so the test checks the cells as they would appear and not the control sequences.
 * FatalError needs no device: it throws a RunStop, whose message and exit code are checked.
 */
#include "console/console_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "console/run_stop.h"
#include "support/memory_device.h"
#include "support/screen_grid.h"

namespace tevo {
namespace {

using testing::MemoryDevice;
using testing::ScreenGrid;

TEST(CheckIo, ACodeOfZeroSetsOkAndWritesNothing) {
  MemoryDevice device;
  Console console(device);
  bool ok = false;
  CheckIo(console, 0, ok, "Cannot Create Output File");
  EXPECT_TRUE(ok);
  EXPECT_EQ(device.out, "");
  EXPECT_EQ(device.err, "");
}

// The code is padded on the left to three columns, so 2 becomes "  2". Starting ok at true shows
// that the call itself clears it.
TEST(CheckIo, AFailureShowsTheTextWithTheCodeInThreeColumns) {
  const struct {
    int code;
    const char* text;
    const char* line;
  } cases[] = {
      {2, "Cannot Create Output File", "Cannot Create Output File...IO Error #  2"},
      {21, "Cannot Create Output File", "Cannot Create Output File...IO Error # 21"},
      {106, "Error reading a number. Check input data file.",
       "Error reading a number. Check input data file....IO Error #106"},
      {1234, "x", "x...IO Error #1234"},  // wider codes are written whole
  };
  for (const auto& c : cases) {
    MemoryDevice device;
    Console console(device);
    bool ok = true;
    CheckIo(console, c.code, ok, c.text);
    EXPECT_FALSE(ok);
    EXPECT_EQ(device.err, std::string("\a\n") + c.line + "\n");
    EXPECT_EQ(device.out, "");
  }
}

// The whole line is held to 255 characters, and "...IO Error #  2" takes 16 of them. Plain text is
// therefore cut to 239. With a name, the words around it are kept and the name gives way: 255 - 16
// - 5 for "File " - 10 for " Not Found" leaves 224.
TEST(CheckIo, ALongMessageLosesItsTextOrItsNameNeverTheCode) {
  const std::string name(250, 'n');
  const struct {
    const char* what;
    std::string before, name, after;
    std::string shown;
  } cases[] = {
      {"plain text", "", std::string(250, 't'), "", std::string(239, 't') + "...IO Error #  2"},
      {"a name", "File ", name, " Not Found",
       "File " + std::string(224, 'n') + " Not Found...IO Error #  2"},
      {"a name that fits", "File ", "CASE1.PRN", " Not Found", "File CASE1.PRN Not Found...IO Error #  2"},
  };
  for (const auto& c : cases) {
    MemoryDevice device;
    Console console(device);
    bool ok = true;
    CheckIo(console, 2, ok, c.before, c.name, c.after);
    EXPECT_EQ(device.err, "\a\n" + c.shown + "\n") << c.what;
    EXPECT_LE(c.shown.size(), MaxMessageLength);
    EXPECT_FALSE(ok);
  }
}

TEST(FatalError, EndsTheRunWithItsWordedMessageAndExitCode1) {
  try {
    FatalError("Problem has too many elements.");
    ADD_FAILURE() << "returned";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(), "Fatal Error: Problem has too many elements.");
    EXPECT_EQ(stop.ExitCode(), ExitFailure);
  }
  try {
    FatalError(std::string(300, 'e'));
  } catch (const RunStop& stop) {
    // Here the limit of 255 applies to the text alone; the 13 characters of "Fatal Error: " come
    // on top of it.
    EXPECT_EQ(stop.Message(), "Fatal Error: " + std::string(255, 'e'));
  }
}

TEST(WaitForKey, ShowsThePromptThenReadsOneKey) {
  MemoryDevice device;
  // The device puts this mark into its output where a key is read, so the one string compared
  // below also proves that the prompt came first.
  device.keyMark = "<key>";
  Console console(device);
  WaitForKey(console);
  EXPECT_EQ(device.out, "Press Any Key To Continue...\n<key>");
  EXPECT_EQ(device.keysRead, 1);
  EXPECT_EQ(console.WhereY(), 2);
}

TEST(DrawFrame, TheReadingFrameFillsRows1To23OfTheTerminal) {
  MemoryDevice device(true);
  Console console(device);
  console.ClrScr();
  DrawFrame(console, 1, 1, 80, 23);
  ScreenGrid grid;
  grid.Feed(device.out);
  const std::string inner = std::string("\u2502") + std::string(78, ' ') + "\u2502";
  std::string top = "\u250C", bottom = "\u2514";
  for (int i = 0; i < 78; ++i) {
    top += "\u2500";
    bottom += "\u2500";
  }
  top += "\u2510";
  bottom += "\u2518";
  EXPECT_EQ(grid.Row(1), top);
  for (int y = 2; y <= 22; ++y) EXPECT_EQ(grid.Row(y), inner) << "row " << y;
  EXPECT_EQ(grid.Row(23), bottom);
  EXPECT_EQ(grid.Row(24), std::string(80, ' '));
  // The last corner in column 80 leaves the cursor at the start of row 24.
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 24);
  EXPECT_EQ(grid.X(), 1);
  EXPECT_EQ(grid.Y(), 24);
}

TEST(DrawFrame, EmptyRangesLeaveOnlyTheCorners) {
  MemoryDevice device(true);
  Console console(device);
  // The corners are adjacent both ways, so the runs between them are empty; a loop that ran at
  // least once would overwrite a corner or spill into column 12.
  DrawFrame(console, 10, 5, 11, 6);
  ScreenGrid grid;
  grid.Feed(device.out);
  EXPECT_EQ(grid.Row(5).substr(0, 9) , std::string(9, ' '));
  EXPECT_EQ(grid.Cell(10, 5), "\u250C");
  EXPECT_EQ(grid.Cell(11, 5), "\u2510");
  EXPECT_EQ(grid.Cell(10, 6), "\u2514");
  EXPECT_EQ(grid.Cell(11, 6), "\u2518");
  EXPECT_EQ(grid.Cell(12, 5), " ");
  EXPECT_EQ(grid.Cell(12, 6), " ");
}

TEST(DrawFrame, ThePlainBackEndDrawsNothing) {
  MemoryDevice device;
  Console console(device);
  DrawFrame(console, 1, 1, 80, 23);
  EXPECT_EQ(device.out, "");
  // Nothing is written, yet the Console's own cursor moves on as it does on a terminal, so code
  // that asks for the row gets the same answer on both.
  EXPECT_EQ(console.WhereY(), 24);
}

}  // namespace
}  // namespace tevo
