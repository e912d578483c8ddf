// The real binary on every reference case: it ends normally, and its report
// says the solution was found in as many Newton iterations as the solver
// takes in process on the same input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "network/network.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/solve_case.h"

namespace tevo::testing {
namespace {

// The Newton step count of the program's own sequence on this input.
int NewtonSteps(const std::string& bytes) {
  Network net;
  SolveCaseText(net, bytes);
  return net.NewtonIter;
}

class ReferenceCaseRun : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceCaseRun, SolvesAndReportsTheSolution) {
  const std::string& name = GetParam().name;
  const std::string input = ReadFile(GetParam().input);
  ScratchDir dir;
  dir.Write(name + ".PRN", input);

  const RunResult run = RunTevo({name}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Output saved in file " + name + ".SOL"), std::string::npos);
  ASSERT_TRUE(dir.Exists(name + ".SOL"));

  const int steps = NewtonSteps(input);
  ASSERT_LT(steps, NewtonMaxIter);
  char line[64];
  std::snprintf(line, sizeof line, "Solution Found in %7d Newton Iterations ", steps);
  const std::string report = dir.Read(name + ".SOL");
  EXPECT_NE(report.find(line), std::string::npos) << report;
  EXPECT_EQ(report.find("WARNING"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCaseRun, ::testing::ValuesIn(ReferenceCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tevo::testing
