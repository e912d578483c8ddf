/*
 * Runs ShowUsage on a console over a memory device and compares the captured output with a
 * separately kept copy of the screen.
 */
#include "report/usage.h"

#include <gtest/gtest.h>

#include "report/usage_text.h"
#include "support/memory_device.h"

namespace tevo {
namespace {

TEST(ShowUsage, WritesTheFortySixLinesWithTheKeyWaitAfterLine23) {
  testing::MemoryDevice device;
  device.keyMark = "<key>";
  Console console(device);
  ShowUsage(console);
  EXPECT_EQ(device.out, testing::UsageScreen("<key>"));
  EXPECT_EQ(device.keysRead, 1);
  EXPECT_EQ(device.err, "");
}

TEST(ShowUsage, StartsWhereTheCursorStands) {
  testing::MemoryDevice device;
  Console console(device);
  console.Write("x");
  ShowUsage(console);
  // One x, 27 title characters and the newline make 29.
  EXPECT_EQ(device.out.substr(0, 29), "xAC Load Flow Solver: V1.09.\n");
}

}  // namespace
}  // namespace tevo
