// The real binary on malformed input files: each error shows its message on
// standard error (bell, line end, text, line end), ends with exit code 1 and
// leaves no report behind. The accepted oddities of the table format run
// through and give the sample's report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

namespace fs = std::filesystem;

fs::path Fixture(const std::string& name) { return fs::path(TEVO_TEST_DATA) / "input" / name; }

struct InputError {
  const char* fixture;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const InputError& e) { return out << e.fixture; }

class InputErrorRun : public ::testing::TestWithParam<InputError> {};

TEST_P(InputErrorRun, ShowsTheMessageAndLeavesNoReport) {
  const InputError& e = GetParam();
  ScratchDir dir;
  dir.Write("CASE.PRN", ReadFile(Fixture(e.fixture)));
  ASSERT_TRUE(dir.Exists("CASE.PRN"));

  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, std::string("\a\n") + e.message + "\n");
  EXPECT_EQ(run.out.find("Output saved"), std::string::npos);
  // Neither CASE.SOL nor a temporary report is left in the folder.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.PRN"});
}

const char* const NumberError = "Error reading a number. Check input data file....IO Error #106";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, InputErrorRun,
    ::testing::Values(
        InputError{"empty.PRN", "Fatal Error: First Row Must List Number of Buses"},
        InputError{"first_row.PRN", "Fatal Error: First Row Must List Number of Buses"},
        InputError{"second_row.PRN", "Fatal Error: Second Row Must List Number of Links"},
        InputError{"too_many_buses.PRN", "Fatal Error: Problem has too many elements."},
        InputError{"too_many_links.PRN", "Fatal Error: Problem has too many elements."},
        InputError{"huge_count.PRN", "Fatal Error: Problem has too many elements."},
        InputError{"no_bus.PRN", "Fatal Error: Problem must have at least one bus."},
        InputError{"negative_links.PRN", "Fatal Error: Number of links cannot be negative."},
        InputError{"swing_bus.PRN", "Fatal Error: Swing bus 7 is not one of buses 1 to 6."},
        InputError{"link_from.PRN",
                   "Fatal Error: Link 2 (Link_2) joins bus 70000, which is not one of buses 1 to 6."},
        InputError{"link_to.PRN",
                   "Fatal Error: Link 2 (Link_2) joins bus 0, which is not one of buses 1 to 6."},
        InputError{"self_link.PRN", "Fatal Error: Link 2 (Link_2) joins bus 4 to itself."},
        InputError{"zero_impedance.PRN", "Fatal Error: Link 2 (Link_2) has zero impedance."},
        InputError{"not_connected.PRN",
                   "Fatal Error: Bus 6 (Bus_6) is not connected to the swing bus."},
        InputError{"decimal_comma.PRN", NumberError},
        InputError{"exponent_64.PRN", NumberError},
        InputError{"tab_in_row.PRN", NumberError},
        InputError{"lone_sign.PRN", NumberError},
        InputError{"section_number.PRN", NumberError}),
    [](const ::testing::TestParamInfo<InputError>& info) {
      return fs::path(info.param.fixture).stem().string();
    });

// The report of a run, less its first line (the date and time of the run).
std::string ReportBody(const std::string& report) {
  const std::size_t lineEnd = report.find('\n');
  return lineEnd == std::string::npos ? report : report.substr(lineEnd + 1);
}

std::string SampleReportBody() {
  ScratchDir dir;
  dir.Write("CASE.PRN", ReadFile(fs::path(TEVO_EXAMPLES) / "SAMPLE.PRN"));
  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReportBody(dir.Read("CASE.SOL"));
}

class AcceptedInputRun : public ::testing::TestWithParam<const char*> {};

TEST_P(AcceptedInputRun, GivesTheSampleReport) {
  // Each fixture is the sample case written another accepted way.
  ScratchDir dir;
  dir.Write("CASE.PRN", ReadFile(Fixture(GetParam())));
  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(dir.Exists("CASE.SOL"));
  const std::string body = ReportBody(dir.Read("CASE.SOL"));
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(body, SampleReportBody());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AcceptedInputRun,
                         ::testing::Values("lower_case_keyword.PRN", "long_keyword.PRN",
                                           "no_review_word.PRN", "number_forms.PRN",
                                           "line_feeds.PRN", "no_final_line_end.PRN",
                                           "ctrl_z.PRN"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return fs::path(info.param).stem().string();
                         });

TEST(AcceptedInput, ReviewWordDecidesTheKeyWaits) {
  // "nbus 6 y" and a missing review word show the input with three key waits;
  // "NBUSES 6 N" shows it without any.
  struct Case {
    const char* fixture;
    bool review;
  };
  for (const Case c : {Case{"lower_case_keyword.PRN", true}, Case{"no_review_word.PRN", true},
                       Case{"long_keyword.PRN", false}}) {
    ScratchDir dir;
    dir.Write("CASE.PRN", ReadFile(Fixture(c.fixture)));
    const RunResult run = RunTevo({"case"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << c.fixture;
    const bool waited = run.out.find("Press Any Key To Continue...") != std::string::npos;
    EXPECT_EQ(waited, c.review) << c.fixture;
  }
}

}  // namespace
}  // namespace tevo::testing
