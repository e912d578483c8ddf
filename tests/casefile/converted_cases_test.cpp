// The two distribution feeders of tests/data/full, as distributed: their
// tables give ohms and kW, and statements after the tables convert them to
// per unit and MW. Read, they hold the values worked out by hand from the
// file's ohms, its 12.66 kV and its 10 MVA base (Zbase = 12660² / 10⁷ =
// 16.02756 Ω), and every value of the numbers-only copies in
// tests/data/import, which were converted apart from this program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "casefile/matpower_reader.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

namespace fs = std::filesystem;
using casefile::SourceCase;

SourceCase ReadCase(const fs::path& path) {
  return casefile::ReadMatpowerCase(ReadFile(path), path.filename().string());
}

fs::path Full(const char* name) { return fs::path(TEVO_TEST_DATA) / "full" / name; }

enum class Quantity { BranchR, BranchX, BusPd, BusQd };

struct HandValue {
  const char* file;
  Quantity quantity;
  int row;  // 1-based row of its table
  double expected;
};

// Ohms / 16.02756 and kW / 1000, to 18 digits.
const HandValue HandValues[] = {
    {"case33bw.m", Quantity::BranchR, 1, 0.00575259116172393053},
    {"case33bw.m", Quantity::BranchX, 1, 0.00293244885684408606},
    {"case33bw.m", Quantity::BranchR, 30, 0.0607952801299761161},
    {"case33bw.m", Quantity::BranchX, 30, 0.0600840053008692527},
    {"case33bw.m", Quantity::BranchR, 33, 0.124785057738046215},  // a tie line, out of service
    {"case33bw.m", Quantity::BranchX, 37, 0.0311962644345115538},
    {"case33bw.m", Quantity::BusPd, 2, 0.1},
    {"case33bw.m", Quantity::BusQd, 2, 0.06},
    {"case33bw.m", Quantity::BusPd, 1, 0},
    {"case69.m", Quantity::BranchR, 1, 3.11962644345115538e-05},
    {"case69.m", Quantity::BranchX, 1, 7.48710346428277292e-05},
    {"case69.m", Quantity::BranchR, 40, 0.0454404787753095293},
    {"case69.m", Quantity::BranchX, 40, 0.0530898028146517623},
    {"case69.m", Quantity::BranchR, 68, 2.93244885684408606e-04},
    {"case69.m", Quantity::BranchX, 68, 9.98280461904369723e-05},
    {"case69.m", Quantity::BusPd, 6, 0.0026},
    {"case69.m", Quantity::BusQd, 6, 0.0022},
    {"case69.m", Quantity::BusPd, 61, 1.244},
    {"case69.m", Quantity::BusQd, 61, 0.888},
};

double Pick(const SourceCase& c, Quantity q, int row) {
  const auto k = static_cast<std::size_t>(row - 1);
  switch (q) {
    case Quantity::BranchR: return c.branches.at(k).r;
    case Quantity::BranchX: return c.branches.at(k).x;
    case Quantity::BusPd: return c.buses.at(k).pd;
    case Quantity::BusQd: return c.buses.at(k).qd;
  }
  return NAN;
}

TEST(ConvertedCases, HoldTheValuesWorkedOutByHand) {
  for (const HandValue& h : HandValues) {
    const SourceCase c = ReadCase(Full(h.file));
    const double got = Pick(c, h.quantity, h.row);
    EXPECT_NEAR(got, h.expected, 2e-16 * std::fabs(h.expected))
        << h.file << " row " << h.row << " quantity " << static_cast<int>(h.quantity);
    // The base and the base kV are read, not converted.
    EXPECT_EQ(c.baseMva, 10);
    EXPECT_EQ(c.buses.front().baseKv, 12.66);
  }
}

class ConvertedCase : public ::testing::TestWithParam<const char*> {};

TEST_P(ConvertedCase, HoldsEveryValueOfItsNumbersOnlyCopy) {
  const SourceCase c = ReadCase(Full(GetParam()));
  const SourceCase copy = ReadCase(fs::path(TEVO_TEST_DATA) / "import" / GetParam());
  ASSERT_EQ(c.buses.size(), copy.buses.size());
  ASSERT_EQ(c.branches.size(), copy.branches.size());
  ASSERT_EQ(c.generators.size(), copy.generators.size());
  EXPECT_EQ(c.baseMva, copy.baseMva);
  for (std::size_t k = 0; k < c.buses.size(); ++k) {
    EXPECT_EQ(c.buses[k].number, copy.buses[k].number);
    EXPECT_DOUBLE_EQ(c.buses[k].pd, copy.buses[k].pd) << "bus row " << k + 1;
    EXPECT_DOUBLE_EQ(c.buses[k].qd, copy.buses[k].qd) << "bus row " << k + 1;
    EXPECT_EQ(c.buses[k].vmax, copy.buses[k].vmax);
    EXPECT_EQ(c.buses[k].baseKv, copy.buses[k].baseKv);
  }
  for (std::size_t k = 0; k < c.branches.size(); ++k) {
    EXPECT_EQ(c.branches[k].from, copy.branches[k].from);
    EXPECT_DOUBLE_EQ(c.branches[k].r, copy.branches[k].r) << "branch row " << k + 1;
    EXPECT_DOUBLE_EQ(c.branches[k].x, copy.branches[k].x) << "branch row " << k + 1;
    EXPECT_EQ(c.branches[k].b, copy.branches[k].b);
    EXPECT_EQ(c.branches[k].inService, copy.branches[k].inService);
  }
  for (std::size_t k = 0; k < c.generators.size(); ++k) {
    EXPECT_EQ(c.generators[k].pg, copy.generators[k].pg);
    EXPECT_EQ(c.generators[k].qmax, copy.generators[k].qmax);
  }
}

INSTANTIATE_TEST_SUITE_P(Casefile, ConvertedCase, ::testing::Values("case33bw.m", "case69.m"),
                         [](const auto& info) {
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace tevo::testing
