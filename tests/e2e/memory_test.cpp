// Memory running out while a huge input is read is a worded stop with exit 1
// that leaves no report behind, never a crash report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_tevo.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEVO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVO_UNDER_ASAN 1
#endif
#endif

namespace tevo::testing {
namespace {

TEST(Memory, AnInputLargerThanTheMemoryLimitIsAWordedStop) {
#ifdef TEVO_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  ScratchDir dir;
  // A sparse file of 1 GiB: cheap on disk, far beyond a 256 MiB address space.
  dir.Write("HUGE.PRN", "");
  std::filesystem::resize_file(dir.Path() / "HUGE.PRN", 1ull << 30);
  RunOptions options;
  options.shellPrefix = "ulimit -v 262144";
  const RunResult run = RunTevo({"huge"}, dir.Path(), options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "\a\nRun-time error: not enough memory.\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"HUGE.PRN"});
#endif
}

}  // namespace
}  // namespace tevo::testing
