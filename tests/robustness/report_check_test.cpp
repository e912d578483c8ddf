// The whole-report check of the random runs must catch a report that is cut
// short, loses a row or has other line ends, and pass the example's report.
#include <gtest/gtest.h>

#include <string>

#include "robustness/report_check.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

std::string ExampleReport() {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", SampleText());
  const RunResult r = RunTevo({"SAMPLE"}, dir.Path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return dir.Read("SAMPLE.SOL");
}

TEST(ReportCheck, PassesTheExampleAndCatchesDamage) {
  const std::string report = ExampleReport();
  EXPECT_EQ(CheckCompleteReport(report, 6, 11), "");

  const std::size_t busRow = report.find("\r\n   4      Bus_4");
  ASSERT_NE(busRow, std::string::npos);
  const std::size_t busEnd = report.find("\r\n", busRow + 2);
  const std::size_t lastLine = report.rfind("\r\n", report.size() - 3);
  std::string lineFeeds = report;
  lineFeeds.erase(lineFeeds.find('\r'), 1);

  const struct {
    const char* what;
    std::string text;
    int buses;
  } damaged[] = {
      {"cut short", report.substr(0, lastLine + 2), 6},
      {"a bus row lost", report.substr(0, busRow) + report.substr(busEnd), 6},
      {"a line feed alone", lineFeeds, 6},
      {"another bus count", report, 7},
      {"no final line end", report.substr(0, report.size() - 2), 6},
  };
  for (const auto& d : damaged) {
    EXPECT_NE(CheckCompleteReport(d.text, d.buses, 11), "") << d.what;
  }
}

}  // namespace
}  // namespace tevo::testing
