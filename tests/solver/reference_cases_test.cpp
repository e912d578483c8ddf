// Every reference case, read from its .PRN and solved by the program's own
// sequence (Gauss-Seidel start, then Newton-Raphson), against the independent
// solution in the .json beside it. Compared from the solver's tables, so the
// printed digits do not limit the check.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "network/settings.h"
#include "solver/json_value.h"
#include "support/run_tevo.h"
#include "support/solve_case.h"

namespace tevo {
namespace {

namespace fs = std::filesystem;
using testing::JsonValue;

constexpr double PowerTol = 1e-6;  // per unit
constexpr double AngleTol = 1e-4;  // degrees

class ReferenceCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceCase, AgreesWithTheIndependentSolution) {
  const fs::path prn = testing::ReferenceCasesDir() / (GetParam() + ".PRN");
  const JsonValue ref =
      JsonValue::Parse(testing::ReadFile(fs::path(prn).replace_extension(".json")));

  Network net;
  const int sweeps = testing::SolveCaseFile(net, prn);
  std::cout << GetParam() << ": " << sweeps << " Gauss-Seidel sweeps, " << net.NewtonIter
            << " Newton steps, norm " << net.ConvergeNorm << "\n";
  RecordProperty("GaussSeidelSweeps", sweeps);
  RecordProperty("NewtonSteps", net.NewtonIter);

  ASSERT_LT(net.NewtonIter, NewtonMaxIter);
  ASSERT_LE(net.ConvergeNorm, NewtonTol);

  const auto& buses = ref["buses"].Array();
  ASSERT_EQ(static_cast<int>(buses.size()), net.NBus);
  for (int k = 1; k <= net.NBus; ++k) {
    const JsonValue& bus = buses[static_cast<std::size_t>(k - 1)];
    EXPECT_NEAR(net.Vmag[k], bus["Vm"].Number(), PowerTol) << "Vm of bus " << k;
    EXPECT_NEAR(net.Vang[k] + net.SwingAngle, bus["Va"].Number(), AngleTol) << "Va of bus " << k;
    EXPECT_NEAR(net.Pcalc[k], bus["P"].Number(), PowerTol) << "P of bus " << k;
    EXPECT_NEAR(net.Qcalc[k], bus["Q"].Number(), PowerTol) << "Q of bus " << k;
    EXPECT_NEAR(ComplexAbs(net.Ibus[k]), bus["Imag"].Number(), PowerTol) << "I of bus " << k;
  }
  const int s = net.BusOrder[1];
  EXPECT_NEAR(net.Sspec[s].re, buses[static_cast<std::size_t>(s - 1)]["P"].Number(), PowerTol);
  EXPECT_NEAR(net.Sspec[s].im, buses[static_cast<std::size_t>(s - 1)]["Q"].Number(), PowerTol);

  const auto& links = ref["links"].Array();
  ASSERT_EQ(static_cast<int>(links.size()), net.NLink);
  for (int l = 1; l <= net.NLink; ++l) {
    const JsonValue& link = links[static_cast<std::size_t>(l - 1)];
    ASSERT_EQ(net.LinkFrom[l], static_cast<int>(link["i"].Number())) << "link " << l;
    ASSERT_EQ(net.LinkTo[l], static_cast<int>(link["j"].Number())) << "link " << l;
    EXPECT_NEAR(net.LinkFlow[l].Sij.re, link["Pij"].Number(), PowerTol) << "Pij of link " << l;
    EXPECT_NEAR(net.LinkFlow[l].Sij.im, link["Qij"].Number(), PowerTol) << "Qij of link " << l;
    EXPECT_NEAR(net.LinkFlow[l].Sji.re, link["Pji"].Number(), PowerTol) << "Pji of link " << l;
    EXPECT_NEAR(net.LinkFlow[l].Sji.im, link["Qji"].Number(), PowerTol) << "Qji of link " << l;
  }
  EXPECT_NEAR(net.Losses.re, ref["losses"]["P"].Number(), PowerTol);
  EXPECT_NEAR(net.Losses.im, ref["losses"]["Q"].Number(), PowerTol);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase, ::testing::ValuesIn(testing::ReferenceCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

TEST(ReferenceCases, AllArePresent) {
  // A missing data folder would otherwise pass with no case at all.
  EXPECT_GE(testing::ReferenceCaseNames().size(), 12u);
}

}  // namespace
}  // namespace tevo
