// tevo --large: the real binaries on a case beyond the fixed tables, on a
// small case against the default run, on counts it must refuse before it
// allocates anything, and with the result files.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <cctype>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "network/complex.h"
#include "network/large_network.h"
#include "report/json_results.h"
#include "support/bits.h"
#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "support/json.h"
#include "support/run_tevo.h"
#include "support/solve_case.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

using Names = std::vector<std::string>;

// The lines of the console, without the heading's date and time.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("AC LOAD OUTPUT:") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The 118-bus network converted by the real importer: the numbers of a flow
// row stand apart, a bus row's number and an input row's take the wider
// column too, and the run ends as any solved run.
TEST(Large, SolvesTheConvertedNetworkAndWidensTheNumberColumns) {
  ScratchDir dir;
  dir.Write("case118.m", ReadFile(std::filesystem::path(TEVO_TEST_DATA) / "import" / "case118.m"));
  RunOptions importer;
  importer.program = TEVO_IMPORTER;
  ASSERT_EQ(RunTevo({"--large", "case118.m"}, dir.Path(), importer).exitCode, 0);

  const RunResult run = RunTevo({"--large", "case118"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.ends_with("Output saved in file CASE118.SOL\n")) << run.out;
  ASSERT_EQ(dir.List(), (Names{"CASE118.PRN", "CASE118.SOL", "case118.m"}));

  const std::string report = dir.Read("CASE118.SOL");
  EXPECT_NE(report.find("\r\n   118 Buses   186  Links\r\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      report, std::regex("\r\nSolution Found in +[0-9]+ Newton Iterations \r\n")));
  // Link 160 joins buses 100 and 101; bus 118's row and link 186's input row.
  EXPECT_NE(report.find("\r\n  160 100 101  Link_160  -0.16801   0.22918   0.17039  -0.25143"
                        "   0.29389\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("\r\n  118 WHuntngd__V2   0.38180   -177.45   0.94943   -21.893  "),
            std::string::npos);
  EXPECT_NE(report.find("\r\n   186             Link_186   0.016400  0.054400  0.0067800\r\n"),
            std::string::npos);
  // Every flow row starts with the link's number and its two buses, as the
  // table gives them, each in four columns: the widest number (186) and a
  // space.
  const std::vector<std::string> rows = SplitCrLf(dir.Read("CASE118.PRN"));
  ASSERT_EQ(rows.size(), 4u + 118u + 186u);
  auto inFour = [](const std::string& number) { return std::string(4 - number.size(), ' ') + number; };
  for (int l = 1; l <= 186; ++l) {
    std::istringstream row(rows[static_cast<std::size_t>(4 + 118 + l - 1)]);
    std::string name, from, to;
    row >> name >> from >> to;
    const std::string start = "\r\n " + inFour(std::to_string(l)) + inFour(from) + inFour(to) +
                              std::string(10 - name.size(), ' ') + name + " ";
    EXPECT_NE(report.find(start), std::string::npos) << "the flow row of link " << l;
  }
}

// A case the fixed tables hold gives, with --large, the report of the
// default run: the values agree far below the printed digits.
TEST(Large, ASmallCaseGivesTheDefaultReport) {
  ScratchDir plain, large;
  const std::string sample = SampleText();
  plain.Write("SAMPLE.PRN", sample);
  large.Write("SAMPLE.PRN", sample);
  const RunResult a = RunTevo({"SAMPLE"}, plain.Path());
  const RunResult b = RunTevo({"--large", "SAMPLE"}, large.Path());
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(b.exitCode, 0);
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(Lines(b.out), Lines(a.out));
  EXPECT_EQ(ReportBody(large.Read("SAMPLE.SOL")), ReportBody(plain.Read("SAMPLE.SOL")));
  EXPECT_EQ(large.List(), plain.List());
}

struct Refusal {
  const char* counts;  // the first two rows
  const char* shell;   // commands run before the program
  const char* message;
  const char* location;  // the line after the message, if any
};

class LargeRefusal : public ::testing::TestWithParam<Refusal> {};

// Counts beyond the large mode's cap, or beyond the memory the process may
// take, stop with a worded message before the tables are allocated.
TEST_P(LargeRefusal, StopsBeforeAllocating) {
  ScratchDir dir;
  dir.Write("BIG.PRN", std::string(GetParam().counts) + "Big\r\n1 1 0\r\n");
  RunOptions options;
  options.shellPrefix = GetParam().shell;
  const RunResult run = RunTevo({"--large", "BIG"}, dir.Path(), options);
  EXPECT_EQ(run.exitCode, 1);
  const std::string location = GetParam().location;
  EXPECT_EQ(run.err, std::string("\a\nFatal Error: ") + GetParam().message + "\n" +
                         (location.empty() ? "" : location + "\n"));
  EXPECT_EQ(run.out.find("Output saved"), std::string::npos);
  EXPECT_EQ(dir.List(), Names{"BIG.PRN"});
}

INSTANTIATE_TEST_SUITE_P(
    Counts, LargeRefusal,
    ::testing::Values(
        Refusal{"NBUS 10000001 N\r\nNLINK 1\r\n", "", "Problem has too many elements.",
                "  BIG.PRN line 1, item 2 (number of buses): \"10000001\""},
        Refusal{"NBUS 10 N\r\nNLINK 1E8\r\n", "", "Problem has too many elements.",
                "  BIG.PRN line 2, item 2 (number of links): \"1E8\""},
        Refusal{"NBUS 9000000 N\r\nNLINK 9000000\r\n", "ulimit -v 400000",
                "Not enough memory for the network matrices.", ""}));

// The result files of a converted case beyond the fixed tables: the JSON is
// the solver's doubles, as an in-process solve of the same table gives them,
// and agrees with the independent solution; the CSV holds the same values;
// the picture has a bar for every bus and every link.
class LargeResultFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(LargeResultFiles, AreWrittenAndAgreeWithTheReference) {
  const std::string source = GetParam() + ".m";
  std::string name = GetParam();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const nlohmann::json ref = ReadJson(std::filesystem::path(TEVO_TEST_DATA) / "large" / (name + ".json"));
  ScratchDir dir;
  dir.Write(source, ReadFile(std::filesystem::path(TEVO_TEST_DATA) / "import" / source));
  RunOptions importer;
  importer.program = TEVO_IMPORTER;
  ASSERT_EQ(RunTevo({"--large", source}, dir.Path(), importer).exitCode, 0);

  const RunResult run = RunTevo({"-q", "--large", "--json", "--csv", "--svg", name}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.List(), (Names{name + "-BUSES.CSV", name + "-LINKS.CSV", name + ".JSON",
                               name + ".PRN", name + ".SOL", name + ".SVG", source}));

  LargeNetwork net;
  SolveCaseText(net, dir.Read(name + ".PRN"));
  const std::string text = dir.Read(name + ".JSON");
  EXPECT_EQ(text, JsonResults(net, name + ".PRN"));
  const nlohmann::json doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["case"]["bus_count"], ref["nbus"]);
  EXPECT_EQ(doc["case"]["swing_bus"], ref["swing"]);
  EXPECT_EQ(doc["solution"]["converged"], true);
  const auto& buses = doc["buses"];
  ASSERT_EQ(buses.size(), ref["buses"].size());
  for (std::size_t k = 0; k < buses.size(); ++k) {
    const auto& bus = buses[k];
    const auto& want = ref["buses"][k];
    const int n = static_cast<int>(k + 1);
    const std::string at = "bus " + std::to_string(n);
    EXPECT_EQ(bus["type"], want["type"]) << at;
    EXPECT_TRUE(SameBits(bus["vm"].get<double>(), ComplexAbs(net.V[n]))) << at;
    EXPECT_TRUE(SameBits(bus["p"].get<double>(), net.Pcalc[n])) << at;
    EXPECT_NEAR(bus["vm"].get<double>(), want["Vm"].get<double>(), 1e-8) << at;
    EXPECT_NEAR(std::remainder(bus["va_deg"].get<double>() - want["Va"].get<double>(), 360.0),
                0.0, 1e-6)
        << at;
    EXPECT_NEAR(bus["p"].get<double>(), want["P"].get<double>(), 1e-8) << at;
    EXPECT_NEAR(bus["q"].get<double>(), want["Q"].get<double>(), 1e-8) << at;
  }
  ASSERT_EQ(doc["links"].size(), static_cast<std::size_t>(net.NLink));

  // The CSV: the JSON's values, field by field.
  const auto busRows = ReadCsv(dir.Read(name + "-BUSES.CSV"));
  const auto linkRows = ReadCsv(dir.Read(name + "-LINKS.CSV"));
  ASSERT_EQ(busRows.size(), buses.size() + 1);
  ASSERT_EQ(linkRows.size(), doc["links"].size() + 1);
  for (std::size_t k = 0; k < buses.size(); ++k) {
    EXPECT_EQ(std::stod(busRows[k + 1][3]), buses[k]["vm"].get<double>()) << "bus " << k + 1;
    EXPECT_EQ(std::stod(busRows[k + 1][4]), buses[k]["va_deg"].get<double>()) << "bus " << k + 1;
  }
  for (std::size_t l = 0; l < doc["links"].size(); ++l) {
    EXPECT_EQ(std::stod(linkRows[l + 1][11]), doc["links"][l]["mva"].get<double>())
        << "link " << l + 1;
  }

  const std::string svg = dir.Read(name + ".SVG");
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<rect class=\"bus-bar\""), buses.size());
  EXPECT_EQ(count("<rect class=\"link-bar\""), doc["links"].size());
}

INSTANTIATE_TEST_SUITE_P(Import, LargeResultFiles,
                         ::testing::Values("case57", "case69", "case118", "case141", "case300"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tevo::testing
