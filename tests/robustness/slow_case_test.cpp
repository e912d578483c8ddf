// The longest Newton run of the fixtures: a 50-bus network loaded far beyond
// what it can carry, whose mismatch falls a little in each of 206 steps until
// a step no longer lowers it. The run is chaotic, so its exact step count and
// final norm also show that every build computes the same bits.
#include <gtest/gtest.h>

#include <string>

#include "robustness/report_check.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

TEST(SlowCase, FallsFor206StepsThenStallsAndTheReportWarns) {
  ScratchDir dir;
  dir.Write("SLOW50.PRN", ReadFile(std::string(TEVO_TEST_DATA) + "/slow/SLOW50.PRN"));
  const RunResult r = RunTevo({"SLOW50"}, dir.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Every step is shown at the same place; the stalled step is the last.
  EXPECT_NE(r.out.find("\rNewton Step 205\rNewton Step 206\a\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Newton Step 207"), std::string::npos);
  const std::string report = dir.Read("SLOW50.SOL");
  EXPECT_EQ(CheckCompleteReport(report, 50, 70), "");
  EXPECT_NE(report.find("\r\n\r\nWARNING: Stopped due to convergence problems.\r\n"
                        "The Converge norm is  1.4450727618E+01\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tevo::testing
