// tevo --large: the real binaries on a case beyond the fixed tables, on a
// small case against the default run, on counts it must refuse before it
// allocates anything, and with the result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/complex.h"
#include "network/large_network.h"
#include "network/settings.h"
#include "report/json_results.h"
#include "support/bits.h"
#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "support/json.h"
#include "support/meshed_network.h"
#include "support/run_tevo.h"
#include "support/sanitizer.h"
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
  const std::size_t found = report.find("\r\nSolution Found in ");
  ASSERT_NE(found, std::string::npos);
  EXPECT_EQ(report.substr(found + 27, 21), " Newton Iterations \r\n");  // after 7 columns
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

// The lines of a report but its heading, the norm it prints, and, from a
// --large report, the largest mismatch and its bus.
struct ReportParts {
  std::vector<std::string> lines;  // without the heading, the norm and the mismatch lines
  double norm = 0.0;
  double largestMismatch = -1.0;  // -1: no such line
  int largestMismatchBus = 0;
};

ReportParts Parts(const std::string& report) {
  ReportParts parts;
  for (const std::string& line : SplitCrLf(ReportBody(report))) {
    constexpr std::string_view NormLine = "The Converge norm is ";
    constexpr std::string_view MismatchLine = "The largest mismatch is ";
    constexpr std::string_view BusWords = " p.u. at bus ";
    if (line.starts_with(NormLine)) {
      parts.norm = std::stod(line.substr(NormLine.size()));
    } else if (line.starts_with(MismatchLine)) {
      const std::size_t bus = line.find(BusWords);
      parts.largestMismatch = std::stod(line.substr(MismatchLine.size()));
      if (bus != std::string::npos) parts.largestMismatchBus = std::stoi(line.substr(bus + BusWords.size()));
    } else {
      parts.lines.push_back(line);
    }
  }
  return parts;
}

// The largest mismatch of one equation at the voltages of a result file,
// computed here from the case's rows: P at every bus but the swing bus, Q at
// every load bus; each link a series R + jX with jB at each end.
struct Mismatch {
  double value = 0.0;
  int bus = 0;
};

Mismatch LargestMismatchOf(const std::string& prn, const nlohmann::json& doc) {
  const std::vector<std::string> rows = SplitCrLf(prn);
  const auto words = [](const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  };
  const int nBus = std::stoi(words(rows[0])[1]);
  const int nLink = std::stoi(words(rows[1])[1]);
  const int swing = std::stoi(words(rows[3])[0]);
  std::vector<std::complex<double>> v(static_cast<std::size_t>(nBus) + 1);
  std::vector<std::complex<double>> current(v.size());
  for (const auto& bus : doc["buses"]) {
    v[bus["number"].get<std::size_t>()] =
        std::polar(bus["vm"].get<double>(), bus["va_deg"].get<double>() * std::acos(-1.0) / 180.0);
  }
  for (int l = 0; l < nLink; ++l) {
    const auto w = words(rows[static_cast<std::size_t>(4 + nBus + l)]);
    const auto i = std::stoul(w[1]);
    const auto j = std::stoul(w[2]);
    const std::complex<double> y = 1.0 / std::complex<double>(std::stod(w[3]), std::stod(w[4]));
    const std::complex<double> shunt(0.0, std::stod(w[5]));
    current[i] += (v[i] - v[j]) * y + v[i] * shunt;
    current[j] += (v[j] - v[i]) * y + v[j] * shunt;
  }
  Mismatch worst;
  for (int k = 1; k <= nBus; ++k) {
    if (k == swing) continue;
    const auto w = words(rows[static_cast<std::size_t>(3 + k)]);
    const auto kk = static_cast<std::size_t>(k);
    const std::complex<double> s = v[kk] * std::conj(current[kk]);
    double m = std::abs(s.real() - std::stod(w[2]));
    if (w[0] != "G") m = std::max(m, std::abs(s.imag() - std::stod(w[3])));
    if (m > worst.value) worst = {m, k};
  }
  return worst;
}

// The run stamp of a JSON result file, read back.
RunStamp StampOf(const nlohmann::json& doc) {
  RunStamp stamp;
  stamp.id = doc["run"]["id"].get<std::string>();
  DateTime& t = stamp.time;
  const std::string time = doc["run"]["time"].get<std::string>();
  EXPECT_EQ(std::sscanf(time.c_str(), "%d-%d-%dT%d:%d:%d", &t.year, &t.month, &t.day, &t.hour,
                        &t.minute, &t.second),
            6)
      << time;
  return stamp;
}

// A generated network of 1000 buses whose norm falls below the tolerance
// while some buses are still 1e-6 off: --large keeps iterating until no
// equation's mismatch is above 1e-8, and the report and the JSON say which
// is the largest and where.
TEST(Large, ASolutionLeavesNoBusMismatchAbove1e8) {
  const MeshedCase c = GenerateMeshedCase(1000, 1);
  ScratchDir dir;
  dir.Write("MESH.PRN", c.text);
  const RunResult run = RunTevo({"-q", "--large", "--json", "MESH"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string report = dir.Read("MESH.SOL");
  EXPECT_NE(report.find("\r\nSolution Found in "), std::string::npos);
  const ReportParts parts = Parts(report);
  EXPECT_LE(parts.norm, NewtonTol);
  EXPECT_GE(parts.largestMismatch, 0.0) << "no mismatch line";
  EXPECT_LE(parts.largestMismatch, LargeMismatchTol);

  const nlohmann::json doc = nlohmann::json::parse(dir.Read("MESH.JSON"));
  const auto& solution = doc["solution"];
  ASSERT_TRUE(solution.contains("largest_mismatch"));
  EXPECT_NEAR(solution["largest_mismatch"].get<double>(), parts.largestMismatch,
              1e-10 * parts.largestMismatch);
  EXPECT_EQ(solution["largest_mismatch_bus"], parts.largestMismatchBus);
  EXPECT_GE(parts.largestMismatchBus, 1);
  EXPECT_LE(parts.largestMismatchBus, 1000);

  // At the final voltages, after one more step than the printed figures.
  const Mismatch worst = LargestMismatchOf(c.text, doc);
  EXPECT_LE(worst.value, LargeMismatchTol) << "bus " << worst.bus;
}

// The sample gives, with --large, the report of the default run: its values
// agree far below the printed digits. Only the norm, printed to eleven digits
// at some 1e-12, shows the rounding of the other engine. (Not every case is
// so: the angle of a current that is zero but for rounding, at a bus without
// an injection, is that of the rounding; the solver tests compare the two
// engines' values.)
TEST(Large, TheSampleGivesTheDefaultReport) {
  ScratchDir plain, large;
  plain.Write("SAMPLE.PRN", SampleText());
  large.Write("SAMPLE.PRN", SampleText());
  const RunResult a = RunTevo({"SAMPLE"}, plain.Path());
  const RunResult b = RunTevo({"--large", "SAMPLE"}, large.Path());
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(b.exitCode, 0);
  EXPECT_EQ(b.err, a.err);
  EXPECT_EQ(Lines(b.out), Lines(a.out));
  const ReportParts dense = Parts(plain.Read("SAMPLE.SOL"));
  const ReportParts sparse = Parts(large.Read("SAMPLE.SOL"));
  EXPECT_EQ(sparse.lines, dense.lines);
  EXPECT_LE(sparse.norm, NewtonTol);
  EXPECT_NEAR(sparse.norm, dense.norm, 1e-12);
  EXPECT_EQ(dense.largestMismatch, -1.0);
  EXPECT_GE(sparse.largestMismatch, 0.0);
  EXPECT_LE(sparse.largestMismatch, LargeMismatchTol);
  EXPECT_EQ(large.List(), plain.List());
}

class LargeRefusal : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Counts beyond the large tables' cap stop with a worded message and the
// count's location before anything is allocated.
TEST_P(LargeRefusal, StopsBeforeAllocating) {
  ScratchDir dir;
  dir.Write("BIG.PRN", std::string(GetParam().first) + "Big\r\n1 1 0\r\n");
  const RunResult run = RunTevo({"--large", "BIG"}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out.find("Output saved"), std::string::npos);
  EXPECT_EQ(run.err, std::string("\a\nFatal Error: Problem has too many elements.\n") +
                         GetParam().second + "\n");
  EXPECT_EQ(dir.List(), Names{"BIG.PRN"});
}

INSTANTIATE_TEST_SUITE_P(
    Counts, LargeRefusal,
    ::testing::Values(std::pair{"NBUS 10000001 N\r\nNLINK 1\r\n",
                                "  BIG.PRN line 1, item 2 (number of buses): \"10000001\""},
                      std::pair{"NBUS 10 N\r\nNLINK 1E8\r\n",
                                "  BIG.PRN line 2, item 2 (number of links): \"1E8\""}));

// Counts within the cap whose tables would not fit in the memory the process
// may take stop the same way, before the tables are allocated: the check
// needs no more memory than the limit allows.
TEST(Large, CountsBeyondTheMemoryLimitStopBeforeAllocating) {
#ifdef TEVO_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  ScratchDir dir;
  dir.Write("BIG.PRN", "NBUS 9000000 N\r\nNLINK 9000000\r\nBig\r\n1 1 0\r\n");
  RunOptions options;
  options.shellPrefix = "ulimit -v 400000";
  const RunResult run = RunTevo({"--large", "BIG"}, dir.Path(), options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "\a\nFatal Error: Not enough memory for the network matrices.\n");
  EXPECT_EQ(dir.List(), Names{"BIG.PRN"});
#endif
}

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
  const nlohmann::json doc = nlohmann::json::parse(text);
  EXPECT_EQ(text, JsonResults(net, name + ".PRN", StampOf(doc)));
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
