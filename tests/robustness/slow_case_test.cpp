// The long Newton runs of the fixtures.
//
// SLOW50: a 50-bus network loaded far beyond what it can carry, whose mismatch
// falls a little in each of 206 steps until a step no longer lowers it. The
// run is chaotic, so its exact step count and final norm also show that every
// build computes the same bits.
//
// NEWTON500: two identical load buses, joined by a series capacitor, loaded
// just short of the point where their symmetric solution turns singular. The
// Jacobian is nearly singular along their difference, the steps follow a
// curved valley with small line-search factors, and the norm falls in every
// one of the 500 steps without reaching the tolerance.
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

TEST(SlowCase, RunsAllFiveHundredStepsAndTheReportWarns) {
  ScratchDir dir;
  dir.Write("NEWTON500.PRN", ReadFile(std::string(TEVO_TEST_DATA) + "/slow/NEWTON500.PRN"));
  const RunResult r = RunTevo({"NEWTON500"}, dir.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Step 500 is shown, so every step lowered the norm: a stall would have
  // ended the run at the step that did not.
  EXPECT_NE(r.out.find("\rNewton Step 499\rNewton Step 500\a\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Newton Step 501"), std::string::npos);
  const std::string report = dir.Read("NEWTON500.SOL");
  EXPECT_EQ(CheckCompleteReport(report, 50, 50), "");
  EXPECT_NE(report.find("\r\n\r\nWARNING: Stopped due to convergence problems.\r\n"
                        "The Converge norm is  3.4319956737E-06\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tevo::testing
