/*
 * Checks the console's model of an 80 by 25 screen and what its two back ends make of the same
 * calls. Each test puts a Console on a MemoryDevice, which collects the output and error texts and
 * counts flushes and waits. The plain device gets readable lines without control sequences, the
 * terminal gets ANSI sequences and UTF-8 frames. The cursor is tracked from the calls alone, so
 * the model must agree with what a real terminal does, which a ScreenGrid fed with the output
 * confirms. Warnings are held back until they are shown or an error comes.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_device.h"
#include "support/screen_grid.h"

namespace tevo {
namespace {

using testing::MemoryDevice;
using testing::ScreenGrid;

struct Cursor {
  int x;
  int y;
};

Cursor At(const Console& c) { return {c.WhereX(), c.WhereY()}; }

TEST(ConsoleModel, TracksWritesLineEndsAndMoves) {
  // The cursor must move alike on both kinds of device, even where the plain one writes nothing,
  // as for a frame character.
  for (bool terminal : {false, true}) {
    MemoryDevice device(terminal);
    Console console(device);
    console.Write("abc");
    EXPECT_EQ(At(console).x, 4);
    EXPECT_EQ(At(console).y, 1);
    console.WriteLine("de");
    EXPECT_EQ(At(console).x, 1);
    EXPECT_EQ(At(console).y, 2);
    console.GotoXY(26, 11);
    EXPECT_EQ(At(console).x, 26);
    EXPECT_EQ(At(console).y, 11);
    console.WriteBox(BoxChar::Vertical);
    EXPECT_EQ(At(console).x, 27);
    console.Bell();  // takes no cell
    EXPECT_EQ(At(console).x, 27);
    console.ClrScr();
    EXPECT_EQ(At(console).x, 1);
    EXPECT_EQ(At(console).y, 1);
  }
}

TEST(ConsoleModel, WritingPastColumn80WrapsToTheNextRow) {
  MemoryDevice device;
  Console console(device);
  console.GotoXY(75, 3);
  console.Write("123456");  // 75..80, then the cursor wraps
  EXPECT_EQ(At(console).x, 1);
  EXPECT_EQ(At(console).y, 4);
  console.Write(std::string(85, 'x'));
  // From column 1 of row 4, 80 of the 85 characters fill that row and the other 5 leave the cursor
  // in column 6 of row 5.
  EXPECT_EQ(At(console).x, 6);
  EXPECT_EQ(At(console).y, 5);
}

TEST(ConsoleModel, ALineEndOnRow25ScrollsAndStaysOnRow25) {
  MemoryDevice device;
  Console console(device);
  console.GotoXY(10, 25);
  console.WriteLn();
  EXPECT_EQ(At(console).x, 1);
  EXPECT_EQ(At(console).y, 25);
  console.Write(std::string(80, 'y'));  // the last cell of the screen wraps too
  EXPECT_EQ(At(console).x, 1);
  EXPECT_EQ(At(console).y, 25);
}

TEST(ConsoleModel, MovesOutsideTheScreenAreIgnored) {
  MemoryDevice device(true);
  Console console(device);
  console.GotoXY(5, 6);
  const std::string before = device.out;
  // Each pair lies one step outside one edge: column 0 or 81, row 0 or 26.
  for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    console.GotoXY(x, y);
    EXPECT_EQ(At(console).x, 5);
    EXPECT_EQ(At(console).y, 6);
  }
  EXPECT_EQ(device.out, before);
}

TEST(PlainBackEnd, MoveBackOnTheRowIsACarriageReturnOtherMovesEndTheLine) {
  MemoryDevice device;
  Console console(device);
  console.Write("Newton Step 1");
  console.GotoXY(1, 1);
  console.Write("Newton Step 2");
  console.GotoXY(5, 3);  // another row: the line with text ends
  console.Write("x");
  console.GotoXY(9, 3);  // forward on the row also ends it
  console.Write("y");
  console.WriteLn();
  console.GotoXY(1, 10);  // the line is empty: nothing to end
  console.ClrScr();
  console.Write("z");
  console.ClrScr();  // a clear ends a line that holds text
  // The moves only choose between a carriage return, a line end and nothing. Columns are not
  // filled with blanks, so "x" starts its line although the cursor was put in column 5.
  EXPECT_EQ(device.out, "Newton Step 1\rNewton Step 2\nx\ny\nz\n");
}

TEST(PlainBackEnd, WritesNoEscapeSequencesAndNoFrameCharacters) {
  MemoryDevice device;
  Console console(device);
  console.Reset();
  console.ClrScr();
  console.GotoXY(1, 1);
  for (auto c : {BoxChar::UpperLeft, BoxChar::Horizontal, BoxChar::UpperRight, BoxChar::Vertical,
                 BoxChar::LowerLeft, BoxChar::LowerRight}) {
    console.WriteBox(c);
  }
  console.GotoXY(26, 11);
  console.Write("message");
  console.WriteLn();
  console.Write(std::string(100, '.'));
  console.WriteLn();
  // The model wraps the 100 dots after column 80, but the plain output gets no line end there. The
  // moves before the message write nothing, since no line holds text yet.
  EXPECT_EQ(device.out, "message\n" + std::string(100, '.') + "\n");
}

TEST(TerminalBackEnd, SendsAnsiSequencesAndUtf8BoxCharacters) {
  MemoryDevice device(true);
  Console console(device);
  console.Reset();
  console.GotoXY(26, 11);
  console.WriteBox(BoxChar::UpperLeft);
  console.WriteBox(BoxChar::Horizontal);
  console.WriteBox(BoxChar::UpperRight);
  console.WriteBox(BoxChar::Vertical);
  console.WriteBox(BoxChar::LowerLeft);
  console.WriteBox(BoxChar::LowerRight);
  console.Bell();
  console.ClrScr();
  // The sequence for a move takes the row first, so GotoXY(26, 11) becomes 11;26. Erasing the
  // screen does not move a terminal's cursor, hence the separate move home after each clear. The
  // frame characters follow each other without moves.
  EXPECT_EQ(device.out,
            "\x1b[0m\x1b[2J\x1b[H"
            "\x1b[11;26H"
            "\u250C\u2500\u2510\u2502\u2514\u2518"
            "\a"
            "\x1b[2J\x1b[H");
}

// On a terminal the cursor the model reports must be where the terminal's
// cursor really is, also after a wrap and at the bottom of the screen.
TEST(TerminalBackEnd, TheTerminalCursorFollowsTheModel) {
  MemoryDevice device(true);
  Console console(device);
  ScreenGrid grid;
  // Feeds the grid only what came since the last check; the grid keeps its screen and cursor
  // between checks.
  const auto check = [&](const char* what) {
    grid.Feed(device.out);
    device.out.clear();
    EXPECT_EQ(grid.X(), console.WhereX()) << what;
    EXPECT_EQ(grid.Y(), console.WhereY()) << what;
  };
  // Many terminals keep the cursor at the last column after the 80th character and wrap only with
  // the next one. The model wraps at once, so the two would differ here without care.
  console.Write(std::string(80, 'a'));
  console.WriteLn();  // after a full row, a line end leaves one row empty
  check("line end after a full row");
  console.GotoXY(70, 5);
  // Columns 70 to 80 take 11 of the characters and the next row the other 9, so the cursor ends in
  // column 10 of row 6.
  console.Write(std::string(20, 'b'));
  check("text running past column 80");
  console.GotoXY(1, 25);
  console.Write(std::string(80, 'c'));
  check("a full last row scrolls");
  // The wrap after the last cell scrolls the screen by one, which moves the full row from 25 to
  // 24.
  EXPECT_EQ(grid.Row(24), std::string(80, 'c'));
}

TEST(Console, ErrorsGoToStandardErrorAfterTheOutputIsFlushed) {
  MemoryDevice device;
  Console console(device);
  console.Write("Working...");
  console.WriteError("Fatal Error: x");
  // The bell and the line end before the message go to standard error too, so the output keeps
  // just what was written to it.
  EXPECT_EQ(device.err, "\a\nFatal Error: x\n");
  EXPECT_EQ(device.out, "Working...");
  EXPECT_EQ(device.flushes, 1);
}

TEST(Console, WarningsWaitForTheEndOrComeBeforeTheNextError) {
  MemoryDevice device;
  Console console(device);
  console.Warn("Warning: one");
  console.Warn("Warning: two");
  EXPECT_EQ(device.err, "");
  console.WriteError("Fatal Error: x");
  console.WriteErrorLine("  where");
  // The error flushes the held warnings first, in their order. The bell and empty line belong to
  // WriteError; WriteErrorLine adds a bare line.
  EXPECT_EQ(device.err, "Warning: one\nWarning: two\n\a\nFatal Error: x\n  where\n");
  device.err.clear();
  console.Warn("Warning: three");
  console.ShowWarnings();
  console.ShowWarnings();  // each warning is shown once
  EXPECT_EQ(device.err, "Warning: three\n");
  EXPECT_EQ(device.out, "");
}

// A held warning may be rewritten (a line that counts on) until it is
// shown; a number from before is of no later warning.
TEST(Console, AHeldWarningCanBeUpdatedUntilItIsShown) {
  MemoryDevice device;
  Console console(device);
  console.Warn("Warning: one");
  const std::size_t counting = console.Warn("Warning: 1 more");
  console.Warn("Warning: three");
  console.UpdateWarning(counting, "Warning: 2 more");
  console.ShowWarnings();
  EXPECT_EQ(device.err, "Warning: one\nWarning: 2 more\nWarning: three\n");
  device.err.clear();
  const std::size_t later = console.Warn("Warning: four");
  EXPECT_NE(later, counting);
  // The number is out of date once its warning has been shown: the update neither changes "four"
  // nor brings the old line back.
  console.UpdateWarning(counting, "Warning: 3 more");
  console.ShowWarnings();
  EXPECT_EQ(device.err, "Warning: four\n");
}

TEST(Console, KeyAndLineWaitsFlushFirst) {
  MemoryDevice device;
  Console console(device);
  // Buffered text has to be out before the program waits, or the user would not see what is asked.
  console.ReadKey();
  EXPECT_EQ(device.flushes, 1);
  EXPECT_EQ(device.keysRead, 1);
  console.ReadLine();
  EXPECT_EQ(device.flushes, 2);
  EXPECT_EQ(device.linesRead, 1);
}

}  // namespace
}  // namespace tevo
