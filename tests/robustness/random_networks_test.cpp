// Random valid networks through the real binary: every run either writes a
// whole report and exits 0 (solved) or 3 (with the warning, on the report and
// on standard error), or shows exactly one worded message on standard error,
// leaves no report and exits 1. The runs are split into blocks that
// CTest can run side by side; TEVO_ROBUSTNESS_RUNS sets their total.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "robustness/network_generator.h"
#include "robustness/report_check.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

constexpr int Blocks = 8;
constexpr int DefaultRuns = 320;

int TotalRuns() {
  if (const char* text = std::getenv("TEVO_ROBUSTNESS_RUNS")) {
    const int runs = std::atoi(text);
    if (runs > 0) return runs;
  }
  return DefaultRuns;
}

enum class Outcome { Solved, Warned, Stopped };

// A bell, a line end, one line of text and its line end.
bool IsOneMessage(const std::string& err) {
  return err.size() > 3 && err.compare(0, 2, "\a\n") == 0 && err.back() == '\n' &&
         std::count(err.begin(), err.end(), '\n') == 2;
}

class RandomNetworks : public ::testing::TestWithParam<int> {};

TEST_P(RandomNetworks, EndWithAWholeReportOrOneMessage) {
  std::map<Outcome, int> outcomes;
  std::map<std::string, int> messages;
  int runs = 0;
  for (int seed = GetParam() + 1; seed <= TotalRuns(); seed += Blocks) {
    const GeneratedCase c = GenerateCase(static_cast<std::uint64_t>(seed));
    SCOPED_TRACE("seed " + std::to_string(seed) + " (" + KindName(c.kind) + ", " +
                 std::to_string(c.buses) + " buses, " + std::to_string(c.links) + " links)");
    ScratchDir dir;
    dir.Write("CASE.PRN", c.text);
    const RunResult r = RunTevo({"CASE"}, dir.Path());
    ++runs;
    if (r.exitCode == 0 || r.exitCode == 3) {
      ASSERT_EQ(dir.List(), (std::vector<std::string>{"CASE.PRN", "CASE.SOL"}));
      const std::string report = dir.Read("CASE.SOL");
      EXPECT_EQ(CheckCompleteReport(report, c.buses, c.links), "");
      // Exit status 3 and its warning line go with the report's warning.
      const bool warned = report.find("WARNING: Stopped") != std::string::npos;
      EXPECT_EQ(r.exitCode, warned ? 3 : 0);
      if (warned) {
        EXPECT_EQ(r.err.rfind("Warning: no convergence after ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("; the report CASE.SOL shows the last iterate.\n"), std::string::npos);
      } else {
        EXPECT_EQ(r.err, "");
      }
      ++outcomes[warned ? Outcome::Warned : Outcome::Solved];
    } else {
      ASSERT_EQ(r.exitCode, 1) << r.err;
      EXPECT_TRUE(IsOneMessage(r.err)) << "standard error: " << r.err;
      EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE.PRN"}));
      ++outcomes[Outcome::Stopped];
      ++messages[r.err];
    }
  }
  // A block of the default size meets both ends of the Newton iteration, so
  // the generator keeps reaching them.
  if (runs >= DefaultRuns / Blocks) {
    EXPECT_GT(outcomes[Outcome::Solved], 0);
    EXPECT_GT(outcomes[Outcome::Warned], 0);
  }
  std::string summary;
  for (const auto& [text, count] : messages) summary += std::to_string(count) + " x " + text;
  RecordProperty("runs", runs);
  std::printf("%d runs: %d solved, %d warned, %d stopped\n%s", runs, outcomes[Outcome::Solved],
              outcomes[Outcome::Warned], outcomes[Outcome::Stopped], summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomNetworks, ::testing::Range(0, Blocks));

}  // namespace
}  // namespace tevo::testing
