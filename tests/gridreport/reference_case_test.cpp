// Standard cases read, solved whole and reported, against the solutions the
// field's reference tool gives for them (tests/data/full): the JSON's buses
// and links value for value, the report's totals and extremes worked out
// from the reference's own values, and the report's columns kept apart on
// real data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "casefile/matpower_reader.h"
#include "flow/grid_solution.h"
#include "grid/build_grid.h"
#include "gridreport/full_json.h"
#include "gridreport/full_report.h"
#include "report_text.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

using Json = nlohmann::json;

constexpr double VoltageTol = 1e-6;
constexpr double AngleTolDeg = 1e-5;
constexpr double PowerTol = 1e-6;

struct Solved {
  grid::Grid grid;
  flow::GridSolution solution;
  gridreport::FullReportHeading heading;
  Json reference;
};

Solved Solve(const std::string& name, const std::string& run) {
  const std::string dir = std::string(TEVO_TEST_DATA) + "/full/";
  Solved s;
  s.grid = grid::BuildGrid(casefile::ReadMatpowerCase(ReadFile(dir + name + ".m"), name + ".m"));
  flow::GridFlowOptions options;
  options.qLimits = run == "qlim";
  s.solution = flow::SolveGrid(s.grid, options);
  s.heading.input = "cases/" + name + ".m";
  s.heading.time = "2026-12-26 09:05:02";
  if (options.qLimits) s.heading.options = {"--q-limits"};
  s.reference = Json::parse(ReadFile(dir + "solutions/" + run + "/" + name + ".json"));
  return s;
}

// The number after the label's words on the report's line that begins with
// them.
double ReportValue(const std::vector<std::string>& lines, const std::vector<std::string>& label,
                   std::size_t after = 0) {
  std::size_t at = 0;
  const std::vector<std::string> words = NextRowStartingWith(lines, label, at);
  return words.size() > label.size() + after ? std::stod(words[label.size() + after])
                                             : std::numeric_limits<double>::quiet_NaN();
}

class ReferenceCase : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ReferenceCase, JsonAgreesAtEveryBusAndBranch) {
  const auto [name, run] = GetParam();
  const Solved s = Solve(name, run);
  ASSERT_TRUE(s.solution.converged);
  const Json doc = Json::parse(gridreport::FullJsonText(s.grid, s.solution, s.heading));
  const Json& ref = s.reference;
  ASSERT_EQ(doc["buses"].size(), ref["buses"].size());
  std::set<long long> swings;
  for (std::size_t k = 0; k < ref["buses"].size(); ++k) {
    const Json& bus = doc["buses"][k];
    const Json& want = ref["buses"][k];
    ASSERT_EQ(bus["number"], want["number"]);
    EXPECT_NEAR(bus["vm"].get<double>(), want["vm"].get<double>(), VoltageTol) << bus["number"];
    EXPECT_NEAR(bus["va_deg"].get<double>(), want["va_deg"].get<double>(), AngleTolDeg)
        << bus["number"];
    EXPECT_NEAR(bus["p"].get<double>(), want["p"].get<double>(), PowerTol) << bus["number"];
    EXPECT_NEAR(bus["q"].get<double>(), want["q"].get<double>(), PowerTol) << bus["number"];
    // The reference keeps the file's type of a generator bus without a
    // generator in service; compare the types where a generator is.
    const int type = want["type"].get<int>();
    if (type == 3) swings.insert(want["number"].get<long long>());
    if (s.grid.buses[k].kind != grid::BusKind::Load) {
      EXPECT_EQ(bus["type"], type == 3 ? "S" : type == 2 ? "G" : "L") << bus["number"];
    }
  }
  EXPECT_EQ(doc["solution"]["swing_buses"].get<std::set<long long>>(), swings);
  ASSERT_EQ(doc["links"].size(), ref["links"].size());
  for (std::size_t e = 0; e < ref["links"].size(); ++e) {
    const Json& link = doc["links"][e];
    const Json& want = ref["links"][e];
    for (const char* key : {"row", "from", "to", "status"}) EXPECT_EQ(link[key], want[key]) << key;
    for (const char* key : {"pij", "qij", "pji", "qji"}) {
      EXPECT_NEAR(link[key].get<double>(), want[key].get<double>(), PowerTol)
          << "row " << link["row"] << " " << key;
    }
  }
}

// The summary's figures are the reference's: losses as the sum of the
// flows at both ends, generation as the injections plus the loads, the
// lowest and highest |V| and the buses outside their limits.
TEST_P(ReferenceCase, ReportSummaryIsTheReferences) {
  const auto [name, run] = GetParam();
  const Solved s = Solve(name, run);
  const std::string text = gridreport::FullReportText(s.grid, s.solution, s.heading);
  const std::vector<std::string> lines = ReportLines(text);
  const Json& ref = s.reference;
  const double base = ref["base_mva"].get<double>();
  double losses = 0, generation = 0;
  for (const Json& link : ref["links"]) {
    losses += (link["pij"].get<double>() + link["pji"].get<double>()) * base;
  }
  std::size_t lowest = 0, highest = 0;
  int outside = 0;
  for (std::size_t k = 0; k < ref["buses"].size(); ++k) {
    const Json& bus = ref["buses"][k];
    const double vm = bus["vm"].get<double>();
    generation += bus["p"].get<double>() * base + s.grid.buses[k].pd * s.grid.baseMva;
    if (vm < ref["buses"][lowest]["vm"].get<double>()) lowest = k;
    if (vm > ref["buses"][highest]["vm"].get<double>()) highest = k;
    outside += vm < s.grid.buses[k].vmin - 1e-6 || vm > s.grid.buses[k].vmax + 1e-6;
  }
  // Two decimals in the report, the reference's flows to 1e-6 p.u.
  EXPECT_NEAR(ReportValue(lines, {"Branch", "losses"}), losses, 0.01);
  EXPECT_NEAR(ReportValue(lines, {"Generation"}), generation, 0.01);
  const auto extreme = [&](const char* which, std::size_t k) {
    std::size_t at = 0;
    const std::vector<std::string> words = NextRowStartingWith(lines, {which, "|V|"}, at);
    ASSERT_EQ(words.size(), 7u) << which;
    const double vm = ref["buses"][k]["vm"].get<double>();
    EXPECT_NEAR(std::stod(words[2]), vm, 5e-5) << which;
    // Buses held at the same set point tie: the one named is any of them.
    bool tied = false;
    for (const Json& bus : ref["buses"]) {
      tied = tied || (std::abs(bus["vm"].get<double>() - vm) < 1e-9 &&
                      words[6] == std::to_string(bus["number"].get<long long>()));
    }
    EXPECT_TRUE(tied) << which << " |V| named at bus " << words[6];
  };
  extreme("Lowest", lowest);
  extreme("Highest", highest);
  EXPECT_EQ(ReportValue(lines, {"Buses", "outside", "VMIN..VMAX"}), outside);

  std::vector<std::string> texts = {s.heading.program, s.heading.time, s.heading.input, name};
  for (const grid::GridBus& bus : s.grid.buses) texts.push_back(bus.name);
  const std::vector<std::string> faults = SeparationFaults(text, WordsOf(texts));
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << faults.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase,
                         ::testing::Values(std::make_pair("case300", "default"),
                                           std::make_pair("case14", "qlim"),
                                           std::make_pair("case_RTS_GMLC", "default")),
                         [](const auto& info) {
                           return std::string(info.param.first) + "_" + info.param.second;
                         });

}  // namespace
}  // namespace tevo::testing
