// The N-1 study: every branch of case118 out in turn against the field's
// reference tool's solutions (tests/data/full/contingencies), the outages
// that split a network against a search of the network without the branch,
// generator outages and reactive limits against the network rebuilt without
// the element, the rows whatever the number of threads, the list file and
// the shards' slices.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "casefile/case_file_error.h"
#include "casefile/matpower_reader.h"
#include "flow/outages.h"
#include "grid/build_grid.h"
#include "gridreport/contingency_results.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

using flow::Outage;
using flow::OutageKind;

constexpr double VoltageTol = 1e-6;

std::string FullDir() { return std::string(TEVO_TEST_DATA) + "/full/"; }

casefile::SourceCase Source(const std::string& name) {
  return casefile::ReadMatpowerCase(ReadFile(FullDir() + name + ".m"), name + ".m");
}

// A case solved as the base of a study.
struct Study {
  explicit Study(const std::string& name, bool qLimits = false)
      : grid(grid::BuildGrid(Source(name))), ybus(grid::BuildAdmittance(grid)) {
    flow::GridFlowOptions options;
    options.qLimits = qLimits;
    base = flow::SolveFlow(grid, ybus, flow::StartVoltages(grid, false), options);
    flow::ComputeResults(grid, ybus, base);
    study = std::make_unique<flow::OutageStudy>(grid, ybus, base, flow::StudyOptions{qLimits, {}});
  }
  grid::Grid grid;
  grid::AdmittanceMatrix ybus;
  flow::GridSolution base;
  std::unique_ptr<flow::OutageStudy> study;
};

TEST(OutageStudy, EveryBranchOfCase118AgreesWithTheReferenceWhereItConverged) {
  const Study s("case118");
  ASSERT_TRUE(s.base.converged);
  const nlohmann::json ref = nlohmann::json::parse(ReadFile(FullDir() + "contingencies/case118.json"));
  const std::vector<long long> numbers = ref["bus_numbers"].get<std::vector<long long>>();
  ASSERT_EQ(numbers.size(), s.grid.buses.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) ASSERT_EQ(numbers[k], s.grid.buses[k].number);

  const std::vector<Outage> outages = flow::AllOutages(s.grid, true, false);
  ASSERT_EQ(outages.size(), ref["contingencies"].size());
  int compared = 0, islanding = 0;
  for (std::size_t i = 0; i < outages.size(); ++i) {
    const nlohmann::json& c = ref["contingencies"][i];
    ASSERT_EQ(outages[i].row, c["row"].get<int>());
    flow::GridSolution solution;
    const flow::OutageRow row = s.study->SolveWhole(outages[i], &solution);
    EXPECT_EQ(row.from, c["from"].get<long long>());
    EXPECT_EQ(row.to, c["to"].get<long long>());
    // The reference counts a bus left without any branch as no island, and
    // then fails to solve the network with it; those outages split the
    // network too, into the rest and that bus.
    if (c["islands"].get<int>() > 1) {
      EXPECT_TRUE(row.islanding) << "branch " << outages[i].row;
    }
    if (row.islanding && c["islands"].get<int>() == 1) {
      EXPECT_FALSE(c["converged"].get<bool>()) << "branch " << outages[i].row;
      EXPECT_EQ(row.cutOff.size(), 1u) << "branch " << outages[i].row;
    }
    islanding += row.islanding;
    if (row.islanding || !c["converged"].get<bool>()) continue;
    ASSERT_TRUE(row.converged) << "branch " << outages[i].row;
    double lowest = 2;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const double vm = c["vm"][k].get<double>();
      lowest = std::min(lowest, vm);
      EXPECT_NEAR(std::abs(solution.v[k]), vm, VoltageTol) << "branch " << outages[i].row << " bus " << numbers[k];
    }
    EXPECT_NEAR(row.minVm, lowest, VoltageTol) << "branch " << outages[i].row;
    ++compared;
  }
  EXPECT_EQ(islanding, 9);
  EXPECT_EQ(compared, 177);
}

// The buses that a search from the island's swing bus does not reach once
// the branch is out: an independent account of what the outage cuts off.
std::vector<long long> CutOffBySearch(const grid::Grid& grid, std::size_t out) {
  const std::size_t n = grid.buses.size();
  std::vector<int> island(n, -1);
  // The islands of the whole network first, then the search without it.
  const auto search = [&](int start, int mark, bool skip) {
    std::deque<int> queue{start};
    island[static_cast<std::size_t>(start)] = mark;
    while (!queue.empty()) {
      const int k = queue.front();
      queue.pop_front();
      for (std::size_t e = 0; e < grid.branches.size(); ++e) {
        const grid::GridBranch& b = grid.branches[e];
        if (!b.inService || (skip && e == out) || (b.from != k && b.to != k)) continue;
        const int other = b.from == k ? b.to : b.from;
        if (island[static_cast<std::size_t>(other)] != mark) {
          island[static_cast<std::size_t>(other)] = mark;
          queue.push_back(other);
        }
      }
    }
  };
  const grid::GridBranch& branch = grid.branches[out];
  search(branch.from, 0, false);
  int swing = -1;
  for (std::size_t k = 0; k < n && swing < 0; ++k) {
    if (island[k] == 0 && grid.buses[k].kind == grid::BusKind::Swing) swing = static_cast<int>(k);
  }
  search(swing, 1, true);
  std::vector<long long> cut;
  for (std::size_t k = 0; k < n; ++k) {
    if (island[k] == 0) cut.push_back(grid.buses[k].number);
  }
  return cut;
}

TEST(OutageStudy, OutagesThatSplitTheNetworkCutOffTheBusesASearchCannotReach) {
  for (const auto& [name, splits] : {std::pair{"case118", 9}, std::pair{"case30", 3}}) {
    const Study s(name);
    int found = 0;
    for (const Outage& outage : flow::AllOutages(s.grid, true, false)) {
      const std::size_t e = static_cast<std::size_t>(outage.row) - 1;
      const std::vector<long long> expected = CutOffBySearch(s.grid, e);
      const flow::OutageRow row = s.study->SolveWhole(outage, nullptr);
      EXPECT_EQ(row.islanding, !expected.empty()) << name << " branch " << outage.row;
      EXPECT_EQ(row.cutOff, expected) << name << " branch " << outage.row;
      if (row.islanding) {
        EXPECT_FALSE(row.converged) << name << " branch " << outage.row;
      }
      found += row.islanding;
    }
    EXPECT_EQ(found, splits) << name;
  }
}

// An outage solved by the study against the same network read with that
// element out of service and solved from scratch.
void ExpectSameAsRebuilt(const std::string& name, const Outage& outage, bool qLimits) {
  const Study s(name, qLimits);
  flow::GridSolution solution;
  const flow::OutageRow row = s.study->SolveWhole(outage, &solution);
  casefile::SourceCase source = Source(name);
  const std::size_t index = static_cast<std::size_t>(outage.row) - 1;
  if (outage.kind == OutageKind::Branch) source.branches[index].inService = false;
  else source.generators[index].inService = false;
  const grid::Grid rebuilt = grid::BuildGrid(source);
  flow::GridFlowOptions options;
  options.qLimits = qLimits;
  const flow::GridSolution fresh = flow::SolveGrid(rebuilt, options);
  ASSERT_TRUE(fresh.converged) << name << " " << outage.row;
  ASSERT_TRUE(row.converged) << name << " " << outage.row;
  double lowest = 2;
  for (std::size_t k = 0; k < fresh.v.size(); ++k) {
    EXPECT_NEAR(std::abs(solution.v[k]), std::abs(fresh.v[k]), VoltageTol) << name << " bus " << k;
    lowest = std::min(lowest, std::abs(fresh.v[k]));
  }
  EXPECT_EQ(solution.kind, fresh.kind) << name;
  // The study's own row, by its quickest path (the chord iteration alone,
  // without the limits).
  const flow::OutageRow quick = s.study->Solve({outage}, 1)[0];
  EXPECT_TRUE(quick.converged);
  EXPECT_NEAR(quick.minVm, lowest, VoltageTol) << name << " " << outage.row;
}

TEST(OutageStudy, GeneratorOutagesSolveAsTheNetworkWithoutThem) {
  // case14: generator 1 is the swing bus's only one, so bus 2 takes the
  // swing; generator 3 (bus 3) leaves a load bus, as case118's 30 and
  // case_ACTIVSg2000's 100 do; case_RTS_GMLC's generator 2 leaves others at
  // its bus 101, which keeps its voltage.
  for (const int row : {1, 3}) ExpectSameAsRebuilt("case14", {OutageKind::Generator, row}, false);
  ExpectSameAsRebuilt("case118", {OutageKind::Generator, 30}, false);
  ExpectSameAsRebuilt("case_ACTIVSg2000", {OutageKind::Generator, 100}, false);
  ExpectSameAsRebuilt("case_RTS_GMLC", {OutageKind::Generator, 2}, false);
}

TEST(OutageStudy, ReactiveLimitsApplyToEachOutageAsToTheBaseCase) {
  ExpectSameAsRebuilt("case14", {OutageKind::Branch, 3}, true);
  ExpectSameAsRebuilt("case118", {OutageKind::Branch, 50}, true);
  ExpectSameAsRebuilt("case118", {OutageKind::Generator, 5}, true);
}

TEST(OutageStudy, RowsAreTheSameBytesOnOneThreadAndOnEight) {
  const Study s("case118");
  const std::vector<Outage> outages = flow::AllOutages(s.grid, true, true);
  const std::string one = gridreport::ContingencyCsv(s.study->Solve(outages, 1));
  EXPECT_EQ(gridreport::ContingencyCsv(s.study->Solve(outages, 8)), one);
  EXPECT_EQ(gridreport::ContingencyCsv(s.study->Solve(outages, 3)), one);
}

TEST(OutageStudy, RatedBranchesGiveTheLoadingAndItsViolations) {
  const Study s("case_RTS_GMLC");
  const std::vector<flow::OutageRow> rows = s.study->Solve(flow::AllOutages(s.grid, true, false), 2);
  int rated = 0;
  for (const flow::OutageRow& row : rows) {
    if (!row.converged) continue;
    ++rated;
    EXPECT_GT(row.maxLoading, 0.0);
    // Over by more than the margin of 1e-6 of the rating.
    EXPECT_EQ(row.maxLoading > 100.0001, !row.ratings.empty()) << "branch " << row.outage.row;
    for (const flow::BranchViolation& over : row.ratings) {
      EXPECT_GT(over.loading, 100.0001);
      EXPECT_LE(over.loading, row.maxLoading);
      EXPECT_NE(over.row, row.outage.row);
    }
    for (const flow::BusViolation& bus : row.voltages) EXPECT_TRUE(bus.vm < bus.vmin || bus.vm > bus.vmax);
  }
  EXPECT_GT(rated, 100);
}

struct ListCase {
  const char* text;
  std::vector<Outage> outages;  // empty: refused
  const char* message;
};

TEST(OutageList, ReadsRowsAndCommentsAndNamesTheLineOfAFault) {
  const grid::Grid grid = grid::BuildGrid(Source("case14"));
  const ListCase cases[] = {
      {"branch 7\ngenerator 3\n", {{OutageKind::Branch, 7}, {OutageKind::Generator, 3}}, ""},
      {"# outages\r\n\r\n  Branch\t20  # the last\r\nGENERATOR 1", {{OutageKind::Branch, 20}, {OutageKind::Generator, 1}}, ""},
      {"branch 7\nline 3\n", {}, "l.txt:2: expected \"branch ROW\" or \"generator ROW\", found \"line 3\"."},
      {"branch 7 8\n", {}, "l.txt:1: expected \"branch ROW\" or \"generator ROW\", found \"branch 7 8\"."},
      {"branch 7x\n", {}, "l.txt:1: expected \"branch ROW\" or \"generator ROW\", found \"branch 7x\"."},
      {"\n\nbranch 21\n", {}, "l.txt:3: branch 21 is not a row of the case's branch table (rows 1 to 20)."},
      {"generator 0\n", {}, "l.txt:1: generator 0 is not a row of the case's generator table (rows 1 to 5)."},
      {"# nothing\n\n", {}, "l.txt: the list names no outage."},
  };
  for (const ListCase& c : cases) {
    if (c.outages.empty()) {
      try {
        flow::ReadOutageList(c.text, "l.txt", grid);
        ADD_FAILURE() << "not refused: " << c.text;
      } catch (const casefile::CaseFileError& refused) {
        EXPECT_STREQ(refused.what(), c.message);
      }
    } else {
      EXPECT_EQ(flow::ReadOutageList(c.text, "l.txt", grid), c.outages) << c.text;
    }
  }
}

TEST(OutageList, RefusesAnElementOutOfService) {
  casefile::SourceCase source = Source("case14");
  source.branches[4].inService = false;
  const grid::Grid grid = grid::BuildGrid(source);
  try {
    flow::ReadOutageList("branch 5\n", "l.txt", grid);
    ADD_FAILURE() << "not refused";
  } catch (const casefile::CaseFileError& refused) {
    EXPECT_STREQ(refused.what(),
                 "l.txt:1: branch 5 is out of service in the case; only one in service can be taken out.");
  }
  EXPECT_EQ(flow::AllOutages(grid, true, false).size(), 19u);
}

TEST(ShardSlice, SlicesCoverEveryPositionOnceInOrder) {
  for (const std::size_t count : {0u, 1u, 7u, 186u, 3206u}) {
    for (const int shards : {1, 2, 3, 8, 200}) {
      std::size_t next = 0;
      for (int k = 1; k <= shards; ++k) {
        const flow::Slice slice = flow::ShardSlice(count, k, shards);
        EXPECT_EQ(slice.begin, next) << count << " " << k << "/" << shards;
        EXPECT_LE(slice.end - slice.begin, count / static_cast<std::size_t>(shards) + 1);
        next = slice.end;
      }
      EXPECT_EQ(next, count);
    }
  }
}

}  // namespace
}  // namespace tevo::testing
