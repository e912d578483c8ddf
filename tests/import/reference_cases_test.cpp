// Every case file of tests/data/import that has a reference solution,
// converted by the real tevo-import: the table it writes is the network of
// the solution. The cases up to 50 buses are then solved twice, by the real
// tevo binary (its report, to the digits printed) and by the program's own
// sequence in process (to 1e-6 p.u. and 1e-4 degrees); the larger ones are
// compared row by row with the given values of their reference solutions,
// and solved in process with the large tables to their bus values, link
// flows and losses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "import_support.h"
#include "network/settings.h"
#include "support/json.h"
#include "support/reference_solution.h"
#include "support/solve_case.h"

namespace tevo::testing {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The rows of the results table of a report: |V|, P and Q of each bus.
struct ReportBus {
  double vm, p, q;
};

std::vector<ReportBus> ReportBuses(const std::string& report, int nBus) {
  const std::vector<std::string> lines = SplitCrLf(report);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find("NET INPUT S=VI*") == std::string::npos) ++at;
  at += 3;  // the units line and the blank line
  std::vector<ReportBus> buses;
  for (int k = 1; k <= nBus && at < lines.size(); ++k, ++at) {
    std::istringstream row(lines[at]);
    int number;
    std::string name;
    double i, iAngle, vm, vAngle, p, q;
    row >> number >> name >> i >> iAngle >> vm >> vAngle >> p >> q;
    EXPECT_EQ(number, k) << lines[at];
    buses.push_back({vm, p, q});
  }
  return buses;
}

// Five significant digits: half a unit of the fifth, and what prints as 0.
void ExpectPrinted(double printed, double exact, const std::string& what) {
  EXPECT_NEAR(printed, exact, std::max(1e-6, std::abs(exact) * 6e-5)) << what;
}

class SmallCase : public ::testing::TestWithParam<std::string> {};

TEST_P(SmallCase, ConvertsAndSolvesToTheReference) {
  const std::string source = GetParam() + ".m";
  const std::string name = Upper(GetParam());
  const nlohmann::json ref = ReadJson(fs::path(TEVO_TEST_DATA) / "cases" / (name + ".json"));
  ScratchDir dir;
  dir.Write(source, ReadFile(ImportData() / source));

  const RunResult import = RunImporter({source}, dir.Path());
  ASSERT_EQ(import.exitCode, 0) << import.err;
  EXPECT_EQ(import.out, source + ": wrote " + name + ".PRN (" +
                            std::to_string(ref.at("buses").size()) + " buses, " +
                            std::to_string(ref.at("links").size()) + " links).\n");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{name + ".PRN", source}));

  const RunResult run = RunTevo({name}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string report = dir.Read(name + ".SOL");
  EXPECT_NE(report.find("Solution Found in"), std::string::npos);
  EXPECT_EQ(report.find("WARNING"), std::string::npos);
  const auto& buses = ref.at("buses");
  const std::vector<ReportBus> printed = ReportBuses(report, static_cast<int>(buses.size()));
  ASSERT_EQ(printed.size(), buses.size());
  for (std::size_t k = 0; k < buses.size(); ++k) {
    const std::string bus = "bus " + std::to_string(k + 1) + " in the report";
    ExpectPrinted(printed[k].vm, buses[k].at("Vm").get<double>(), "Vm of " + bus);
    ExpectPrinted(printed[k].p, buses[k].at("P").get<double>(), "P of " + bus);
    ExpectPrinted(printed[k].q, buses[k].at("Q").get<double>(), "Q of " + bus);
  }

  Network net;
  SolveCaseFile(net, dir.Path() / (name + ".PRN"));
  ASSERT_LE(net.ConvergeNorm, NewtonTol);
  ExpectReferenceSolution(net, ref);
}

INSTANTIATE_TEST_SUITE_P(Import, SmallCase,
                         ::testing::Values("case4gs", "case5", "case6ww", "case9", "case14",
                                           "case30", "case33bw", "sample", "synth10", "synth30",
                                           "synth50m", "synthpar6"),
                         [](const auto& info) { return info.param; });

// The link of each branch row as --report lists it, by row from 1 (0 for a
// row left out).
std::vector<int> ReportedLinks(const std::string& out) {
  const std::size_t table = out.find("branch row  .PRN link");
  EXPECT_NE(table, std::string::npos) << out;
  std::istringstream in(out.substr(table == std::string::npos ? out.size() : table));
  std::string line;
  std::getline(in, line);
  std::vector<int> links{0};
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int number;
    std::string link;
    if (!(row >> number >> link) || number != static_cast<int>(links.size())) break;
    links.push_back(link == "-" ? 0 : std::stoi(link));
  }
  return links;
}

// Every link of a reference that merged parallel branches into one: the sum
// of the flows of the links its branch rows became (one row for most), each
// taken the way the reference link runs.
void ExpectMergedLinkFlows(const LargeNetwork& net, const nlohmann::json& ref,
                           const std::vector<int>& linkOfRow) {
  for (const nlohmann::json& want : ref.at("links")) {
    const int i = want.at("i").get<int>();
    Complex sij, sji;
    for (const nlohmann::json& row : want.at("orig_branches")) {
      const auto branch = row.get<std::size_t>();
      ASSERT_LT(branch, linkOfRow.size());
      const int l = linkOfRow[branch];
      ASSERT_GT(l, 0) << "branch " << branch;
      const bool sameWay = net.LinkFrom[l] == i;
      EXPECT_EQ(sameWay ? net.LinkTo[l] : net.LinkFrom[l], want.at("j").get<int>()) << "link " << l;
      const LinkFlowRecord& flow = net.LinkFlow[l];
      sij = ComplexAdd(sij, sameWay ? flow.Sij : flow.Sji);
      sji = ComplexAdd(sji, sameWay ? flow.Sji : flow.Sij);
    }
    const std::string where = " of reference link " + std::to_string(want.at("k").get<int>());
    EXPECT_NEAR(sij.re, want.at("Pij").get<double>(), ReferencePowerTol) << "Pij" << where;
    EXPECT_NEAR(sij.im, want.at("Qij").get<double>(), ReferencePowerTol) << "Qij" << where;
    EXPECT_NEAR(sji.re, want.at("Pji").get<double>(), ReferencePowerTol) << "Pji" << where;
    EXPECT_NEAR(sji.im, want.at("Qji").get<double>(), ReferencePowerTol) << "Qji" << where;
  }
}

// The reference solutions of the large cases are of the same networks (with
// their parallel branches merged into one link): their given values, the
// swing bus's |V| and angle, P and |V| of each generator bus and P and Q of
// each load bus, must be the rows of the table.
class LargeCase : public ::testing::TestWithParam<std::string> {};

TEST_P(LargeCase, ConvertsWithLargeToTheReferenceBusesAndSolvesToItsValues) {
  const std::string source = GetParam() + ".m";
  const std::string name = Upper(GetParam());
  const nlohmann::json ref = ReadJson(fs::path(TEVO_TEST_DATA) / "large" / (name + ".json"));
  ScratchDir dir;
  dir.Write(source, ReadFile(ImportData() / source));

  const RunResult refused = RunImporter({source}, dir.Path());
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("--large converts it for tevo --large."), std::string::npos)
      << refused.err;
  EXPECT_EQ(dir.List(), std::vector<std::string>{source});

  const RunResult import = RunImporter({"--large", "--report", source}, dir.Path());
  ASSERT_EQ(import.exitCode, 0) << import.err;
  const std::vector<int> linkOfRow = ReportedLinks(import.out);
  const std::vector<std::string> lines = SplitCrLf(dir.Read(name + ".PRN"));
  const auto& buses = ref.at("buses");
  ASSERT_EQ(lines.size(), 4 + buses.size() + std::stoul(RowItems(lines[1])[1]));
  EXPECT_EQ(RowItems(lines[0]), (std::vector<std::string>{"NBUS", std::to_string(buses.size()), "N"}));
  const std::vector<std::string> swing = RowItems(lines[3]);
  ASSERT_EQ(swing.size(), 3u);
  for (std::size_t k = 0; k < buses.size(); ++k) {
    const nlohmann::json& bus = buses[k];
    const std::vector<std::string> row = RowItems(lines[4 + k]);
    ASSERT_EQ(row.size(), 4u) << lines[4 + k];
    const std::string where = "bus " + std::to_string(k + 1);
    if (bus.at("type").get<std::string>() == "S") {
      EXPECT_EQ(std::stoul(swing[0]), k + 1);
      EXPECT_NEAR(std::stod(swing[1]), bus.at("Vm").get<double>(), 1e-12) << where;
      EXPECT_NEAR(std::stod(swing[2]), bus.at("Va").get<double>(), 1e-12) << where;
    } else if (bus.at("type").get<std::string>() == "G") {
      EXPECT_EQ(row[0], "G") << where;
      EXPECT_NEAR(std::stod(row[2]), bus.at("P").get<double>(), 1e-12) << where;
      EXPECT_NEAR(std::stod(row[3]), bus.at("Vm").get<double>(), 1e-12) << where;
    } else {
      EXPECT_EQ(row[0], "L") << where;
      EXPECT_NEAR(std::stod(row[2]), bus.at("P").get<double>(), 1e-12) << where;
      EXPECT_NEAR(std::stod(row[3]), bus.at("Q").get<double>(), 1e-12) << where;
    }
  }

  // Solved in process by the large tables' engine, the table reaches the
  // reference solution's bus values and losses.
  LargeNetwork net;
  SolveCaseText(net, dir.Read(name + ".PRN"));
  ASSERT_LT(net.NewtonIter, NewtonMaxIter);
  ASSERT_LE(net.ConvergeNorm, NewtonTol);
  ExpectReferenceBuses(net, ref);
  ExpectMergedLinkFlows(net, ref, linkOfRow);
  EXPECT_NEAR(net.Losses.re, ref.at("losses").at("P").get<double>(), ReferencePowerTol);
  EXPECT_NEAR(net.Losses.im, ref.at("losses").at("Q").get<double>(), ReferencePowerTol);
}

INSTANTIATE_TEST_SUITE_P(Import, LargeCase,
                         ::testing::Values("case57", "case69", "case118", "case141", "case300"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tevo::testing
