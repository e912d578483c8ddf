// The standard cases of tests/data/full solved whole against the solutions
// that the field's reference tool gives for them (tests/data/full/README.md):
// from the file's voltages, with reactive limits, and from a flat start.
// |V| to 1e-6 p.u., angles to 1e-5 degrees, injections and flows to 1e-6 p.u.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "casefile/matpower_reader.h"
#include "flow/grid_solution.h"
#include "grid/build_grid.h"

namespace tevo::testing {
namespace {

constexpr double VoltageTol = 1e-6;
constexpr double AngleTolDeg = 1e-5;
constexpr double PowerTol = 1e-6;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct FullRun {
  const char* caseName;
  const char* run;  // default, qlim or flat
};

std::string RunName(const ::testing::TestParamInfo<FullRun>& info) {
  return std::string(info.param.caseName) + "_" + info.param.run;
}

class ReferenceSolution : public ::testing::TestWithParam<FullRun> {};

TEST_P(ReferenceSolution, AgreesAtEveryBusAndBranch) {
  const FullRun run = GetParam();
  const std::string dir = std::string(TEVO_TEST_DATA) + "/full/";
  const std::string name = run.caseName;
  const casefile::SourceCase source =
      casefile::ReadMatpowerCase(ReadFile(dir + name + ".m"), name + ".m");
  const grid::Grid grid = grid::BuildGrid(source);
  flow::GridFlowOptions options;
  options.qLimits = std::string(run.run) == "qlim";
  options.flatStart = std::string(run.run) == "flat";
  const flow::GridSolution solution = flow::SolveGrid(grid, options);
  const nlohmann::json ref =
      nlohmann::json::parse(ReadFile(dir + "solutions/" + run.run + "/" + name + ".json"));
  ASSERT_TRUE(ref["converged"].get<bool>());
  ASSERT_TRUE(solution.converged) << "mismatch " << solution.mismatch;

  std::map<long long, std::size_t> index;
  std::map<long long, int> fileType;
  for (const casefile::SourceBus& bus : source.buses) fileType[bus.number] = static_cast<int>(bus.type);
  for (std::size_t k = 0; k < grid.buses.size(); ++k) index[grid.buses[k].number] = k;
  ASSERT_EQ(ref["buses"].size(), grid.buses.size());
  for (const nlohmann::json& bus : ref["buses"]) {
    const long long number = bus["number"].get<long long>();
    ASSERT_TRUE(index.count(number)) << "bus " << number;
    const std::size_t k = index[number];
    const grid::Complex v = solution.v[k];
    const double vaDeg = std::arg(v) * 180.0 / std::numbers::pi;
    // Angles compared on the circle: a bus near 180 degrees may come out
    // on either side.
    const double dAngle = std::remainder(vaDeg - bus["va_deg"].get<double>(), 360.0);
    EXPECT_NEAR(std::abs(v), bus["vm"].get<double>(), VoltageTol) << "bus " << number;
    EXPECT_NEAR(dAngle, 0.0, AngleTolDeg) << "bus " << number;
    EXPECT_NEAR(solution.injection[k].real(), bus["p"].get<double>(), PowerTol) << "bus " << number;
    EXPECT_NEAR(solution.injection[k].imag(), bus["q"].get<double>(), PowerTol) << "bus " << number;
    // The reference keeps the file's type of a generator bus whose
    // generators are all out of service; both solve it as a load bus.
    const grid::BusKind kind = solution.kind[k];
    const int solvedType = kind == grid::BusKind::Swing ? 3 : kind == grid::BusKind::Generator ? 2 : 1;
    const bool idle = grid.buses[k].fileKind == grid::BusKind::Load && fileType[number] != 1;
    EXPECT_EQ(bus["type"].get<int>(), idle ? fileType[number] : solvedType) << "bus " << number;
  }
  ASSERT_EQ(ref["links"].size(), grid.branches.size());
  for (const nlohmann::json& link : ref["links"]) {
    const std::size_t row = link["row"].get<std::size_t>();
    ASSERT_GE(row, 1u);
    const flow::BranchFlow& flow = solution.branches[row - 1];
    EXPECT_NEAR(flow.from.real(), link["pij"].get<double>(), PowerTol) << "branch " << row;
    EXPECT_NEAR(flow.from.imag(), link["qij"].get<double>(), PowerTol) << "branch " << row;
    EXPECT_NEAR(flow.to.real(), link["pji"].get<double>(), PowerTol) << "branch " << row;
    EXPECT_NEAR(flow.to.imag(), link["qji"].get<double>(), PowerTol) << "branch " << row;
  }
}

constexpr const char* Cases[] = {"case9",       "case14",        "case30",         "case33bw",
                                 "case57",      "case69",        "case89pegase",   "case118",
                                 "case300",     "case1354pegase", "case_ACTIVSg2000", "case_RTS_GMLC"};

std::vector<FullRun> AllRuns() {
  std::vector<FullRun> runs;
  for (const char* run : {"default", "qlim", "flat"}) {
    for (const char* name : Cases) runs.push_back({name, run});
  }
  return runs;
}

INSTANTIATE_TEST_SUITE_P(FullCases, ReferenceSolution, ::testing::ValuesIn(AllRuns()), RunName);

}  // namespace
}  // namespace tevo::testing
