// The result files of the real binary (--json, --csv, --svg): written beside
// the report on a run that wrote it, alone or together and with -q; none on a
// failed run, which leaves earlier ones as they were; a file that cannot be
// written is a worded stop with exit 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

using json = nlohmann::ordered_json;

const std::vector<std::string> AllFiles = {"SAMPLE-BUSES.CSV", "SAMPLE-LINKS.CSV", "SAMPLE.JSON",
                                           "SAMPLE.PRN",       "SAMPLE.SOL",       "SAMPLE.SVG"};

TEST(ResultFiles, AllThreeOptionsAddTheirFilesAndChangeNothingElse) {
  ScratchDir plain, all;
  plain.Write("SAMPLE.PRN", SampleText());
  all.Write("SAMPLE.PRN", SampleText());
  const RunResult before = RunTevo({"SAMPLE"}, plain.Path());
  ASSERT_EQ(before.exitCode, 0) << before.err;
  const RunResult run = RunTevo({"--json", "--csv", "--svg", "SAMPLE"}, all.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ConsoleWithoutHeading(run.out), ConsoleWithoutHeading(before.out) +
                                                "Output saved in file SAMPLE.JSON\n"
                                                "Output saved in file SAMPLE-BUSES.CSV\n"
                                                "Output saved in file SAMPLE-LINKS.CSV\n"
                                                "Output saved in file SAMPLE.SVG\n");
  EXPECT_EQ(ReportBody(all.Read("SAMPLE.SOL")), ReportBody(plain.Read("SAMPLE.SOL")));
  EXPECT_EQ(all.List(), AllFiles);  // and no temporary file left

  const json doc = json::parse(all.Read("SAMPLE.JSON"));
  EXPECT_EQ(doc["case"]["input"], "SAMPLE.PRN");
  EXPECT_EQ(doc["solution"]["converged"], true);
  EXPECT_EQ(doc["buses"].size(), 6u);
  EXPECT_EQ(doc["links"].size(), 11u);
  const auto buses = ReadCsv(all.Read("SAMPLE-BUSES.CSV"));
  const auto links = ReadCsv(all.Read("SAMPLE-LINKS.CSV"));
  ASSERT_EQ(buses.size(), 7u);
  ASSERT_EQ(links.size(), 12u);
  EXPECT_EQ(std::stod(buses[4][3]), doc["buses"][3]["vm"].get<double>());
  EXPECT_EQ(std::stod(links[9][11]), doc["links"][8]["mva"].get<double>());
  const std::string svg = all.Read("SAMPLE.SVG");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(ResultFiles, EachOptionAloneAndQuiet) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> files;
  } cases[] = {
      {{"--json", "SAMPLE"}, {"SAMPLE.JSON", "SAMPLE.PRN", "SAMPLE.SOL"}},
      {{"--csv", "SAMPLE"}, {"SAMPLE-BUSES.CSV", "SAMPLE-LINKS.CSV", "SAMPLE.PRN", "SAMPLE.SOL"}},
      {{"--svg", "SAMPLE"}, {"SAMPLE.PRN", "SAMPLE.SOL", "SAMPLE.SVG"}},
      {{"-q", "--svg", "--json", "--csv", "SAMPLE"}, AllFiles},
      {{"--json", "-q", "--json", "SAMPLE"}, {"SAMPLE.JSON", "SAMPLE.PRN", "SAMPLE.SOL"}},
      // The extension typed: the files are named after the report.
      {{"--json", "-q", "SAMPLE.PRN"}, {"SAMPLE.JSON", "SAMPLE.PRN", "SAMPLE.SOL"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("SAMPLE.PRN", SampleText());
    const RunResult run = RunTevo(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.List(), c.files) << c.args[0];
    if (c.args[0] == "-q" || c.args[1] == "-q") {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A run that stops at the step limit writes its report and warns (exit 3):
// the files are written too, and say that it did not converge.
TEST(ResultFiles, ARunThatDidNotConvergeWritesThemAndSaysSo) {
  ScratchDir dir;
  std::string text = SampleText();
  for (const char* bus : {"Bus_4 ", "Bus_5 ", "Bus_6 "}) {
    const std::size_t at = text.find("-0.7    -0.7", text.find(bus));
    text.replace(at, 12, "-4.0    -3.0");
  }
  dir.Write("SAMPLE.PRN", text);
  const RunResult run = RunTevo({"-q", "--json", "--csv", "--svg", "SAMPLE"}, dir.Path());
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  // One line, the warning alone; the norm stands between its fixed parts.
  const std::string head = "Warning: no convergence after 10 Newton steps (norm ";
  const std::string tail = "); the report SAMPLE.SOL shows the last iterate.\n";
  ASSERT_GT(run.err.size(), head.size() + tail.size()) << run.err;
  EXPECT_EQ(run.err.substr(0, head.size()), head) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(dir.List(), AllFiles);
  const json doc = json::parse(dir.Read("SAMPLE.JSON"));
  EXPECT_EQ(doc["solution"]["converged"], false);
  EXPECT_EQ(doc["solution"]["newton_steps"], 10);
  EXPECT_EQ(doc["solution"]["norm_history"].size(), 10u);
  EXPECT_EQ(doc["solution"]["norm_history"][9], doc["solution"]["norm"]);
  EXPECT_EQ(ReadCsv(dir.Read("SAMPLE-BUSES.CSV")).size(), 7u);
  EXPECT_EQ(ReadCsv(dir.Read("SAMPLE-LINKS.CSV")).size(), 12u);
  EXPECT_NE(dir.Read("SAMPLE.SVG").find("NOT CONVERGED after 10 Newton steps"), std::string::npos);
}

// An existing file whose name differs only in case is the one replaced, as
// the report is.
TEST(ResultFiles, ReplaceAFileWhoseNameDiffersOnlyInCase) {
  ScratchDir dir;
  dir.Write("sample.prn", SampleText());
  dir.Write("sample.json", "old");
  const RunResult run = RunTevo({"-q", "--json", "sample"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"SAMPLE.SOL", "sample.json", "sample.prn"}));
  EXPECT_EQ(json::parse(dir.Read("sample.json"))["case"]["input"], "sample.prn");
}

// A failed run writes none of them and leaves the earlier ones untouched.
TEST(ResultFiles, AFailedRunLeavesEarlierFilesAsTheyWere) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", "NBUS 6 N\r\nNLINK 11\r\nSample\r\n9 1.05 0\r\n");
  for (const std::string& name : AllFiles) {
    if (name != "SAMPLE.PRN") dir.Write(name, "earlier " + name);
  }
  const RunResult run = RunTevo({"--json", "--csv", "--svg", "SAMPLE"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Fatal Error: Swing bus 9 is not one of buses 1 to 6."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.List(), AllFiles);
  for (const std::string& name : AllFiles) {
    if (name != "SAMPLE.PRN") {
      EXPECT_EQ(dir.Read(name), "earlier " + name);
    }
  }
}

// A result file that cannot be created stops the run before anything is
// replaced, the report included.
TEST(ResultFiles, OneThatCannotBeCreatedStopsTheRunAtTheStart) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", SampleText());
  dir.Write("SAMPLE.SOL", "earlier report");
  std::filesystem::create_directory(dir.Path() / "SAMPLE-LINKS.CSV");
  const RunResult run = RunTevo({"-q", "--json", "--csv", "SAMPLE"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "\a\nCannot Create Output File SAMPLE-LINKS.CSV...IO Error # 21\n");
  EXPECT_EQ(dir.Read("SAMPLE.SOL"), "earlier report");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"SAMPLE-LINKS.CSV", "SAMPLE.PRN", "SAMPLE.SOL"}));
}

// A write that fails after the report is in place (here a file-size limit
// that the report fits and a result file does not): a worded stop, exit 1,
// the new report kept, every earlier result file as it was, also those
// written before the failing one, and no temporary file left.
TEST(ResultFiles, AFailedWriteIsAWordedStopThatReplacesNone) {
  const struct {
    const char* limit;  // in 512-byte blocks: the report has 2.6 KiB
    const char* failing;
  } cases[] = {
      {"ulimit -f 8", "SAMPLE.JSON"},  // the JSON has 5 KiB: the first fails
      {"ulimit -f 16", "SAMPLE.SVG"},  // the picture has 14 KiB: the last fails
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("SAMPLE.PRN", SampleText());
    for (const std::string& name : AllFiles) {
      if (name != "SAMPLE.PRN" && name != "SAMPLE.SOL") dir.Write(name, "earlier " + name);
    }
    RunOptions limited;
    limited.shellPrefix = c.limit;
    const RunResult run =
        RunTevo({"-q", "--json", "--csv", "--svg", "SAMPLE"}, dir.Path(), limited);
    EXPECT_EQ(run.exitCode, 1) << c.limit;
    EXPECT_EQ(run.err, std::string("\a\nError Writing ") + c.failing +
                           ". Check output disk....IO Error # 27\n");
    EXPECT_EQ(dir.List(), AllFiles) << c.limit;
    for (const std::string& name : AllFiles) {
      if (name != "SAMPLE.PRN" && name != "SAMPLE.SOL") {
        EXPECT_EQ(dir.Read(name), "earlier " + name) << c.limit;
      }
    }
    EXPECT_NE(dir.Read("SAMPLE.SOL").find("Solution Found in"), std::string::npos);
  }
}

// A name from the input with a comma, quotes and a code page 437 byte comes
// out as the same text in both files; one that a spreadsheet would run as a
// formula is text in the CSV.
TEST(ResultFiles, NamesWithCommasQuotesAndCodePage437BytesSurvive) {
  ScratchDir dir;
  std::string text = SampleText();
  text.replace(text.find("Bus_2"), 5, "N,\"\x82\"");  // 0x82: e acute in code page 437
  text.replace(text.find("Bus_3"), 5, "=1+2");
  dir.Write("SAMPLE.PRN", text);
  const RunResult run = RunTevo({"-q", "--json", "--csv", "SAMPLE"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string name = "N,\"\xC3\xA9\"";
  const json doc = json::parse(dir.Read("SAMPLE.JSON"));
  const auto buses = ReadCsv(dir.Read("SAMPLE-BUSES.CSV"));
  EXPECT_EQ(doc["buses"][1]["name"], name);
  EXPECT_EQ(buses[2][1], name);
  EXPECT_EQ(doc["buses"][2]["name"], "=1+2");
  EXPECT_EQ(buses[3][1], "'=1+2");
}

// The stamp of the report's heading as the result files write its time
// ("1994-03-07T09:05:02").
std::string HeadingTime(const std::string& report) {
  const std::regex heading(R"(AC LOAD OUTPUT: TEVO V1\.11  (\d+)/(\d+)/(\d+)  ([ \d]\d):([ \d]\d):([ \d]\d))");
  std::smatch m;
  if (!std::regex_search(report, m, heading)) return "no heading";
  const auto two = [&](int i) {
    const int n = std::stoi(m[i].str().substr(m[i].str().find_first_not_of(' ')));
    return (n < 10 ? "0" : "") + std::to_string(n);
  };
  return m[3].str() + "-" + two(1) + "-" + two(2) + "T" + two(4) + ":" + two(5) + ":" + two(6);
}

// Every file of one run carries the run's stamp: the JSON the heading's time
// and the run's id, every row of both CSV files that id, the picture both in
// its metadata; a second run's files all carry a new id.
TEST(ResultFiles, EveryFileOfARunCarriesItsStamp) {
  ScratchDir dir;
  dir.Write("SAMPLE.PRN", SampleText());
  std::string firstId;
  for (int run = 1; run <= 2; ++run) {
    const RunResult result = RunTevo({"-q", "--json", "--csv", "--svg", "SAMPLE"}, dir.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const json doc = json::parse(dir.Read("SAMPLE.JSON"));
    ASSERT_TRUE(doc.contains("run"));
    const std::string time = doc["run"]["time"];
    const std::string id = doc["run"]["id"];
    EXPECT_EQ(time, HeadingTime(dir.Read("SAMPLE.SOL")));
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{16}"))) << id;
    for (const char* csv : {"SAMPLE-BUSES.CSV", "SAMPLE-LINKS.CSV"}) {
      const auto rows = ReadCsv(dir.Read(csv));
      ASSERT_GT(rows.size(), 1u);
      EXPECT_EQ(rows[0].back(), "run") << csv;
      for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r].back(), id) << csv << r;
    }
    EXPECT_NE(dir.Read("SAMPLE.SVG").find("<metadata>run " + time + " " + id + "</metadata>"),
              std::string::npos);
    if (run == 1) {
      firstId = id;
    } else {
      EXPECT_NE(id, firstId);
    }
  }
}

// A sample whose loads drive the iterate far off (voltages of 1e13 p.u.,
// flows of 1e46 and beyond, or no numbers at all): the picture is still
// well-formed XML in valid UTF-8, an XML parser reads it, and every axis
// label is a number short enough for the plot's margin.
TEST(ResultFiles, APictureOfExtremeValuesIsWellFormedXml) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  }
  const struct {
    const char* bus4;
    const char* bus5;
  } cases[] = {
      {"-1E30    -1E35", "-1E35    -1E30"},
      {"-1E30    -0.7", "-0.7    -0.7"},
      {"-1E36    -1E38", "-1E38    -1E36"},
      {"-1E63    -1E63", "-1E63    -1E63"},
  };
  for (const auto& c : cases) {
    std::string text = SampleText();
    text.replace(text.find("-0.7    -0.7", text.find("Bus_4 ")), 12, c.bus4);
    text.replace(text.find("-0.7    -0.7", text.find("Bus_5 ")), 12, c.bus5);
    ScratchDir dir;
    dir.Write("SAMPLE.PRN", text);
    const RunResult run = RunTevo({"-q", "--svg", "SAMPLE"}, dir.Path());
    EXPECT_EQ(run.exitCode, 3) << c.bus4 << run.err;
    const std::string command =
        "xmllint --noout '" + (dir.Path() / "SAMPLE.SVG").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << c.bus4;
    const std::string svg = dir.Read("SAMPLE.SVG");
    const std::regex label("text-anchor=\"end\">([^<]*)<");
    int labels = 0;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), label); m != std::sregex_iterator();
         ++m, ++labels) {
      const std::string value = (*m)[1];
      EXPECT_LE(value.size(), 9u) << c.bus4 << ": " << value;
      char* end = nullptr;
      std::strtod(value.c_str(), &end);
      EXPECT_EQ(*end, '\0') << c.bus4 << ": " << value;
    }
    EXPECT_GT(labels, 4) << c.bus4;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << c.bus4;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << c.bus4;
  }
}

}  // namespace
}  // namespace tevo::testing
