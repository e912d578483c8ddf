// Every reference case, read from its .PRN and solved by the program's own
// sequence (Gauss-Seidel start, then Newton-Raphson), against the independent
// solution (JSON). Compared from the solver's tables, so the printed digits
// do not limit the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "network/settings.h"
#include "support/fixtures.h"
#include "support/json.h"
#include "support/reference_solution.h"
#include "support/solve_case.h"

namespace tevo {
namespace {

namespace fs = std::filesystem;

class ReferenceSolution : public ::testing::TestWithParam<testing::ReferenceCase> {};

TEST_P(ReferenceSolution, AgreesWithTheIndependentSolution) {
  const fs::path& prn = GetParam().input;
  const nlohmann::json ref = testing::ReadJson(GetParam().solution);

  Network net;
  const int sweeps = testing::SolveCaseFile(net, prn);
  std::cout << GetParam().name << ": " << sweeps << " Gauss-Seidel sweeps, " << net.NewtonIter
            << " Newton steps, norm " << net.ConvergeNorm << "\n";
  RecordProperty("GaussSeidelSweeps", sweeps);
  RecordProperty("NewtonSteps", net.NewtonIter);

  ASSERT_LT(net.NewtonIter, NewtonMaxIter);
  ASSERT_LE(net.ConvergeNorm, NewtonTol);

  testing::ExpectReferenceSolution(net, ref);
  // The bus currents and the swing bus's given injection, from the solver's tables.
  const auto& buses = ref.at("buses");
  ASSERT_EQ(static_cast<int>(buses.size()), net.NBus);
  for (int k = 1; k <= net.NBus; ++k) {
    EXPECT_NEAR(ComplexAbs(net.Ibus[k]), buses[static_cast<std::size_t>(k - 1)].at("Imag").get<double>(),
                testing::ReferencePowerTol)
        << "I of bus " << k;
  }
  const int s = net.BusOrder[1];
  EXPECT_NEAR(net.Sspec[s].re, buses[static_cast<std::size_t>(s - 1)].at("P").get<double>(),
              testing::ReferencePowerTol);
  EXPECT_NEAR(net.Sspec[s].im, buses[static_cast<std::size_t>(s - 1)].at("Q").get<double>(),
              testing::ReferencePowerTol);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceSolution, ::testing::ValuesIn(testing::ReferenceCases()),
                         [](const ::testing::TestParamInfo<testing::ReferenceCase>& info) {
                           return info.param.name;
                         });

TEST(ReferenceCases, AllArePresent) {
  // A missing data folder would otherwise pass with no case at all.
  EXPECT_GE(testing::ReferenceCases().size(), 12u);
}

}  // namespace
}  // namespace tevo
