// The real binary on malformed input files: each error shows its message on
// standard error (bell, line end, text, line end) and then the line that says
// where in the file it is, ends with exit code 1 and leaves no report behind.
// The accepted oddities of the table format run through and give the
// sample's report; a bus type that is assumed is warned of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

struct InputError {
  const char* fixture;  // its name, without .PRN
  const char* message;
  const char* location;  // the line after the message
};

std::ostream& operator<<(std::ostream& out, const InputError& e) { return out << e.fixture; }

class InputErrorRun : public ::testing::TestWithParam<InputError> {};

TEST_P(InputErrorRun, ShowsTheMessageAndLeavesNoReport) {
  const InputError& e = GetParam();
  ScratchDir dir;
  dir.Write("CASE.PRN", InputFixture(e.fixture));
  ASSERT_TRUE(dir.Exists("CASE.PRN"));

  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, std::string("\a\n") + e.message + "\n" + e.location + "\n");
  EXPECT_EQ(run.out.find("Output saved"), std::string::npos);
  // Neither CASE.SOL nor a temporary report is left in the folder.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.PRN"});
}

const char* const NumberError = "Error reading a number. Check input data file....IO Error #106";

INSTANTIATE_TEST_SUITE_P(
    Fixtures, InputErrorRun,
    ::testing::Values(
        InputError{"empty", "Fatal Error: First Row Must List Number of Buses",
                   "  CASE.PRN at the end of the file, item 1 (keyword NBUS)"},
        InputError{"first_row", "Fatal Error: First Row Must List Number of Buses",
                   "  CASE.PRN line 1, item 1 (keyword NBUS): \"BUS\""},
        InputError{"second_row", "Fatal Error: Second Row Must List Number of Links",
                   "  CASE.PRN line 2, item 1 (keyword NLINK): \"LINKS\""},
        InputError{"too_many_buses", "Fatal Error: Problem has too many elements.",
                   "  CASE.PRN line 1, item 2 (number of buses): \"51\"\n"
                   "  Use \"tevo --large\" for networks beyond 50 buses and 200 links."},
        InputError{"too_many_links", "Fatal Error: Problem has too many elements.",
                   "  CASE.PRN line 2, item 2 (number of links): \"201\"\n"
                   "  Use \"tevo --large\" for networks beyond 50 buses and 200 links."},
        InputError{"huge_count", "Fatal Error: Problem has too many elements.",
                   "  CASE.PRN line 1, item 2 (number of buses): \"1E10\""},
        InputError{"no_bus", "Fatal Error: Problem must have at least one bus.",
                   "  CASE.PRN line 1, item 2 (number of buses): \"0\""},
        InputError{"negative_links", "Fatal Error: Number of links cannot be negative.",
                   "  CASE.PRN line 2, item 2 (number of links): \"-1\""},
        InputError{"swing_bus", "Fatal Error: Swing bus 7 is not one of buses 1 to 6.",
                   "  CASE.PRN line 4, item 1 (swing bus): \"7\""},
        InputError{"link_from",
                   "Fatal Error: Link 2 (Link_2) joins bus 70000, which is not one of buses 1 to 6.",
                   "  CASE.PRN line 12, item 2 (i of link 2): \"70000\""},
        InputError{"link_to",
                   "Fatal Error: Link 2 (Link_2) joins bus 0, which is not one of buses 1 to 6.",
                   "  CASE.PRN line 12, item 3 (j of link 2): \"0\""},
        InputError{"self_link", "Fatal Error: Link 2 (Link_2) joins bus 4 to itself.",
                   "  CASE.PRN line 12, item 3 (j of link 2): \"4\""},
        InputError{"zero_impedance", "Fatal Error: Link 2 (Link_2) has zero impedance.",
                   "  CASE.PRN line 12, item 5 (X of link 2): \"0\""},
        // The bus's own row, not a link's.
        InputError{"not_connected",
                   "Fatal Error: Bus 6 (Bus_6) is not connected to the swing bus.",
                   "  CASE.PRN line 10, item 2 (name of bus 6): \"Bus_6\""},
        // A bus row left out: the rows after it shift up, and the last link
        // finds the end of the file.
        InputError{"missing_bus_row",
                   "Fatal Error: Link 11 () joins bus 0, which is not one of buses 1 to 6.",
                   "  CASE.PRN at the end of the file, item 2 (i of link 11)"},
        InputError{"decimal_comma", NumberError,
                   "  CASE.PRN line 4, item 2 (|V| of the swing bus): \"1,05\""},
        InputError{"exponent_64", NumberError,
                   "  CASE.PRN line 4, item 2 (|V| of the swing bus): \"1E64\""},
        // The tab joins NBUS and 6 into the keyword; the number is then N.
        InputError{"tab_in_row", NumberError,
                   "  CASE.PRN line 1, item 2 (number of buses): \"N\""},
        InputError{"lone_sign", NumberError, "  CASE.PRN line 8, item 3 (P of bus 4): \"-\""},
        InputError{"section_number", NumberError,
                   "  CASE.PRN line 23, item 1 (number in section 1): \"1,5\""},
        // Lines end with CR, LF and CR LF in turn; each counts once.
        InputError{"mixed_line_ends", NumberError,
                   "  CASE.PRN line 15, item 4 (R of link 5): \"0,05\""},
        // A no-break space, a DEL and 50 digits: cut at 40 bytes, then shown.
        InputError{"control_bytes", NumberError,
                   "  CASE.PRN line 7, item 3 (P of bus 3): "
                   "\"0.6\\xc2\\xa0\\x7f9999999999999999999999999999999999\""}),
    [](const ::testing::TestParamInfo<InputError>& info) {
      return std::string(info.param.fixture);
    });

std::string SampleReportBody() {
  ScratchDir dir;
  dir.Write("CASE.PRN", SampleText());
  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ReportBody(dir.Read("CASE.SOL"));
}

class AcceptedInputRun : public ::testing::TestWithParam<const char*> {};

TEST_P(AcceptedInputRun, GivesTheSampleReport) {
  // Each fixture is the sample case written another accepted way.
  ScratchDir dir;
  dir.Write("CASE.PRN", InputFixture(GetParam()));
  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_TRUE(dir.Exists("CASE.SOL"));
  const std::string body = ReportBody(dir.Read("CASE.SOL"));
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(body, SampleReportBody());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AcceptedInputRun,
                         ::testing::Values("lower_case_keyword", "long_keyword",
                                           "no_review_word", "number_forms",
                                           "line_feeds", "no_final_line_end",
                                           "ctrl_z"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

TEST(AcceptedInput, ReviewWordDecidesTheKeyWaits) {
  // "nbus 6 y" and a missing review word show the input with three key waits;
  // "NBUSES 6 N" shows it without any.
  struct Case {
    const char* fixture;  // its name, without .PRN
    bool review;
  };
  for (const Case c : {Case{"lower_case_keyword", true}, Case{"no_review_word", true},
                       Case{"long_keyword", false}}) {
    ScratchDir dir;
    dir.Write("CASE.PRN", InputFixture(c.fixture));
    const RunResult run = RunTevo({"case"}, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << c.fixture;
    const bool waited = run.out.find("Press Any Key To Continue...") != std::string::npos;
    EXPECT_EQ(waited, c.review) << c.fixture;
  }
}

TEST(AssumedInput, ABusTypeThatIsNeitherGNorLIsWarnedOfAndReadAsALoadBus) {
  // Bus 3 typed g, bus 4 l, bus 5 X, and the swing bus's row g: only buses 3
  // and 5 are warned of, and the report is that of the same case with L.
  const std::string typed = InputFixture("bus_types");
  std::string plain = typed;
  for (const char* type : {"g Bus_1", "g Bus_3", "l Bus_4", "X Bus_5"}) {
    const std::size_t at = plain.find(type);
    ASSERT_NE(at, std::string::npos) << type;
    plain[at] = 'L';
  }
  ScratchDir dir, reference;
  dir.Write("CASE.PRN", typed);
  reference.Write("CASE.PRN", plain);
  const RunResult run = RunTevo({"case"}, dir.Path());
  const RunResult plainRun = RunTevo({"case"}, reference.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "Warning: CASE.PRN line 7: bus 3 (Bus_3) type \"g\" is read as a load bus; only \"G\" "
            "marks a generator bus.\n"
            "Warning: CASE.PRN line 9: bus 5 (Bus_5) type \"X\" is read as a load bus; only \"G\" "
            "marks a generator bus.\n");
  EXPECT_EQ(plainRun.err, "");
  EXPECT_EQ(ConsoleWithoutHeading(run.out), ConsoleWithoutHeading(plainRun.out));
  EXPECT_EQ(ReportBody(dir.Read("CASE.SOL")), ReportBody(reference.Read("CASE.SOL")));
}

TEST(AssumedInput, TheWarningsComeBeforeALaterErrorMessage) {
  std::string text = InputFixture("bus_types");
  text.replace(text.find("0.05"), 4, "0,05");  // link 2's R
  ScratchDir dir;
  dir.Write("CASE.PRN", text);
  const RunResult run = RunTevo({"case"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  const std::size_t error = run.err.find("\a\nError reading a number.");
  ASSERT_NE(error, std::string::npos) << run.err;
  EXPECT_EQ(run.err.rfind("Warning: CASE.PRN line 7: bus 3 (Bus_3)", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("Warning: CASE.PRN line 9: bus 5 (Bus_5)"), std::string::npos);
  EXPECT_EQ(run.err.substr(error),
            "\a\nError reading a number. Check input data file....IO Error #106\n"
            "  CASE.PRN line 12, item 4 (R of link 2): \"0,05\"\n");
}

// A bus count far above the rows: the bus rows beyond the file's end have
// no type, and after ten such warnings one line counts the rest (the
// warnings of a count of 10,000,000 used to fill 1.17 GB). With --large, a
// first line says where the file ends inside the bus or link rows.
TEST(AssumedInput, ACountFarAboveTheRowsGivesTenTypeWarningsAndACount) {
  const auto typeLines = [](const std::string& file) {
    std::string lines;
    for (int k = 18; k <= 27; ++k) {
      lines += "Warning: " + file + " at the end of the file: bus " + std::to_string(k) +
               " () type \"\" is read as a load bus; only \"G\" marks a generator bus.\n";
    }
    return lines;
  };
  const struct {
    std::vector<std::string> args;
    const char* from;
    const char* to;
    std::string err;
  } cases[] = {
      {{"-q", "case"}, "NBUS           6 N", "NBUS 50 N",
       typeLines("CASE.PRN") +
           "Warning: 23 more bus rows have a type that is read as a load bus.\n"
           "\a\nFatal Error: Link 1 () joins bus 0, which is not one of buses 1 to 50.\n"
           "  CASE.PRN at the end of the file, item 2 (i of link 1)\n"},
      {{"-q", "--large", "case"}, "NBUS           6 N", "NBUS 100000 N",
       "Warning: CASE.PRN ends before bus row 18 of 100000; the rows from there on are read as "
       "empty.\n" +
           typeLines("CASE.PRN") +
           "Warning: 99973 more bus rows have a type that is read as a load bus.\n"
           "\a\nFatal Error: Link 1 () joins bus 0, which is not one of buses 1 to 100000.\n"
           "  CASE.PRN at the end of the file, item 2 (i of link 1)\n"},
      {{"-q", "--large", "case"}, "NLINK         11", "NLINK 20",
       "Warning: CASE.PRN ends before link row 12 of 20; the rows from there on are read as "
       "empty.\n"
       "\a\nFatal Error: Link 12 () joins bus 0, which is not one of buses 1 to 6.\n"
       "  CASE.PRN at the end of the file, item 2 (i of link 12)\n"},
  };
  for (const auto& c : cases) {
    std::string text = SampleText();
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    ScratchDir dir;
    dir.Write("CASE.PRN", text);
    const RunResult run = RunTevo(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << c.to;
    EXPECT_EQ(run.out, "") << c.to;
    EXPECT_EQ(run.err, c.err) << c.to;
    EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.PRN"}) << c.to;
  }
}

}  // namespace
}  // namespace tevo::testing
