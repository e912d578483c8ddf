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

#include <ostream>
#include <string>

#include "robustness/report_check.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

struct SlowCase {
  std::string name;
  int links;
  int lastStep;  // the last "Newton Step n" shown: the steps really made
  std::string norm;
  friend void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }
};

class SlowCases : public ::testing::TestWithParam<SlowCase> {};

// Every step is shown at the same place, so the last number shown is the
// step that ended the run: a stalled step for SLOW50, the 500th for
// NEWTON500 (a stall would have ended it at the step that did not lower the
// norm). Either way the report warns and prints that step's norm, standard
// error gives the steps made and that norm, and the exit status is 3.
TEST_P(SlowCases, RunTheirStepsAndTheReportWarns) {
  const SlowCase& c = GetParam();
  ScratchDir dir;
  dir.Write(c.name + ".PRN", ReadFile(std::string(TEVO_TEST_DATA) + "/slow/" + c.name + ".PRN"));
  const RunResult r = RunTevo({c.name}, dir.Path());
  ASSERT_EQ(r.exitCode, 3) << r.err;
  EXPECT_EQ(r.err, "Warning: no convergence after " + std::to_string(c.lastStep) +
                       " Newton steps (norm " + c.norm + "); the report " + c.name +
                       ".SOL shows the last iterate.\n");
  EXPECT_NE(r.out.find("\rNewton Step " + std::to_string(c.lastStep - 1) + "\rNewton Step " +
                       std::to_string(c.lastStep) + "\a\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("Newton Step " + std::to_string(c.lastStep + 1)), std::string::npos);
  const std::string report = dir.Read(c.name + ".SOL");
  EXPECT_EQ(CheckCompleteReport(report, 50, c.links), "");
  EXPECT_NE(report.find("\r\n\r\nWARNING: Stopped due to convergence problems.\r\n"
                        "The Converge norm is  " + c.norm + "\r\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SlowCases,
                         ::testing::Values(SlowCase{"SLOW50", 70, 206, "1.4450727618E+01"},
                                           SlowCase{"NEWTON500", 50, 500, "3.4319956737E-06"}),
                         [](const ::testing::TestParamInfo<SlowCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tevo::testing
