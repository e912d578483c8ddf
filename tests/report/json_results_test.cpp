// The JSON result file of every reference case: its values are the solver's
// own doubles, bit for bit, and they agree with the independent solution far
// beyond the report's five digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "report/json_results.h"
#include "report/shortest_number.h"
#include "support/run_tevo.h"
#include "support/fixtures.h"
#include "support/json.h"
#include "support/solve_case.h"
#include "support/text_lines.h"

namespace tevo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double PowerTol = 1e-8;  // per unit
constexpr double AngleTol = 1e-6;  // degrees

// a - b as an angle, in (-180, 180]: the file's angles are the solver's plus
// the swing angle, not brought back into that range.
double AngleDifference(double a, double b) {
  const double d = std::remainder(a - b, 360.0);
  return d == -180.0 ? 180.0 : d;
}

// What the solver's stop leaves: the sum of the mismatches of its last
// voltages. The swing bus takes up all of it, so a case that stopped just
// inside the norm's tolerance is held to this instead (CASE30: about 7e-8).
double Residual(const Network& net) {
  double sum = 0.0;
  for (int p = 2; p <= net.NBus; ++p) {
    const int k = net.BusOrder[p];
    sum += std::abs(net.Pcalc[k] - net.Sspec[k].re);
    if (p > net.NumGen + 1) sum += std::abs(net.Qcalc[k] - net.Sspec[k].im);
  }
  return sum;
}

// The same double: a text that reads back to other bits fails here.
void ExpectBits(const json& value, double expected, const std::string& what) {
  ASSERT_TRUE(value.is_number()) << what << " is " << value.dump();
  EXPECT_EQ(value.get<double>(), expected) << what;
  EXPECT_EQ(std::signbit(value.get<double>()), std::signbit(expected)) << what;
}

class JsonOfReferenceCase : public ::testing::TestWithParam<testing::ReferenceCase> {};

TEST_P(JsonOfReferenceCase, HoldsTheSolversValuesAndAgreesWithTheReference) {
  const fs::path& prn = GetParam().input;
  const json ref = testing::ReadJson(GetParam().solution);
  Network net;
  const int sweeps = testing::SolveCaseFile(net, prn);
  const json doc = json::parse(JsonResults(net, prn.string(), testing::TestStamp()));
  const double powerTol = std::max(PowerTol, Residual(net));

  EXPECT_EQ(doc["format"], "1");
  EXPECT_EQ(doc["program"], "TEVO V1.11");
  EXPECT_EQ(doc["run"], json({{"time", "1994-03-07T09:05:02"}, {"id", "0123456789abcdef"}}));
  const json& head = doc["case"];
  EXPECT_EQ(head["input"], prn.string());
  EXPECT_EQ(head["problem"], net.ProblemName);
  EXPECT_EQ(head["base_mva"], 100);
  EXPECT_EQ(head["bus_count"], net.NBus);
  EXPECT_EQ(head["link_count"], net.NLink);
  EXPECT_EQ(head["swing_bus"], ref["swing"]);

  const json& solution = doc["solution"];
  EXPECT_EQ(solution["converged"], true);
  EXPECT_EQ(solution["gauss_seidel_sweeps"], sweeps);
  EXPECT_EQ(solution["newton_steps"], net.NewtonIter);
  ExpectBits(solution["norm"], net.ConvergeNorm, "norm");
  const json& history = solution["norm_history"];
  ASSERT_EQ(history.size(), static_cast<std::size_t>(net.NewtonIter));
  for (std::size_t i = 0; i < history.size(); ++i) {
    ExpectBits(history[i], net.StepNorm[i], "norm of step " + std::to_string(i + 1));
  }
  ExpectBits(history.back(), net.ConvergeNorm, "last norm");
  ExpectBits(solution["largest_mismatch"], net.LargestMismatch, "largest mismatch");
  EXPECT_EQ(solution["largest_mismatch_bus"], net.LargestMismatchBus);

  const json& buses = doc["buses"];
  ASSERT_EQ(buses.size(), static_cast<std::size_t>(net.NBus));
  for (int k = 1; k <= net.NBus; ++k) {
    const json& bus = buses[static_cast<std::size_t>(k - 1)];
    const json& want = ref["buses"][static_cast<std::size_t>(k - 1)];
    const std::string at = "bus " + std::to_string(k) + " ";
    EXPECT_EQ(bus["number"], k);
    EXPECT_EQ(bus["name"], net.BusName[k]);
    EXPECT_EQ(bus["type"], want["type"]) << at;
    // The solver's tables: the polar voltage, the injection, the current.
    ExpectBits(bus["vm"], net.Vmag[k], at + "vm");
    ExpectBits(bus["va_deg"], net.Vang[k] + net.SwingAngle, at + "va_deg");
    ExpectBits(bus["p"], net.Pcalc[k], at + "p");
    ExpectBits(bus["q"], net.Qcalc[k], at + "q");
    ExpectBits(bus["i_mag"], ComplexAbs(net.Ibus[k]), at + "i_mag");
    ExpectBits(bus["i_deg"], ComplexAngle(net.Ibus[k]) + net.SwingAngle, at + "i_deg");
    // The independent solution.
    EXPECT_NEAR(bus["vm"].get<double>(), want["Vm"].get<double>(), PowerTol) << at;
    EXPECT_NEAR(AngleDifference(bus["va_deg"], want["Va"]), 0.0, AngleTol) << at;
    EXPECT_NEAR(bus["p"].get<double>(), want["P"].get<double>(), powerTol) << at;
    EXPECT_NEAR(bus["q"].get<double>(), want["Q"].get<double>(), powerTol) << at;
    EXPECT_NEAR(bus["i_mag"].get<double>(), want["Imag"].get<double>(), powerTol) << at;
    // The angle of a current is as good as its magnitude allows; a bus with
    // no injection has none.
    const double current = want["Imag"].get<double>();
    if (current > 10.0 * powerTol) {
      const double angleTol = std::max(AngleTol, powerTol / current * 180.0 / M_PI);
      EXPECT_NEAR(AngleDifference(bus["i_deg"], want["Iang"]), 0.0, angleTol) << at;
    }
  }

  const json& links = doc["links"];
  ASSERT_EQ(links.size(), static_cast<std::size_t>(net.NLink));
  for (int l = 1; l <= net.NLink; ++l) {
    const json& link = links[static_cast<std::size_t>(l - 1)];
    const json& want = ref["links"][static_cast<std::size_t>(l - 1)];
    const std::string at = "link " + std::to_string(l) + " ";
    const LinkFlowRecord& flow = net.LinkFlow[l];
    EXPECT_EQ(link["number"], l);
    EXPECT_EQ(link["name"], net.LinkName[l]);
    EXPECT_EQ(link["from"], want["i"]) << at;
    EXPECT_EQ(link["to"], want["j"]) << at;
    ExpectBits(link["r"], net.LinkR[l], at + "r");
    ExpectBits(link["x"], net.LinkX[l], at + "x");
    ExpectBits(link["b_half"], net.LinkB[l], at + "b_half");
    ExpectBits(link["pij"], flow.Sij.re, at + "pij");
    ExpectBits(link["qij"], flow.Sij.im, at + "qij");
    ExpectBits(link["pji"], flow.Sji.re, at + "pji");
    ExpectBits(link["qji"], flow.Sji.im, at + "qji");
    ExpectBits(link["loss_p"], flow.Sij.re + flow.Sji.re, at + "loss_p");
    ExpectBits(link["loss_q"], flow.Sij.im + flow.Sji.im, at + "loss_q");
    for (const char* key : {"pij", "qij", "pji", "qji"}) {
      std::string refKey = key;
      refKey[0] = 'P';
      if (key[0] == 'q') refKey[0] = 'Q';
      EXPECT_NEAR(link[key].get<double>(), want[refKey].get<double>(), powerTol) << at << key;
    }
    const double p = (want["Pij"].get<double>() - want["Pji"].get<double>()) / 2.0;
    const double q = (want["Qij"].get<double>() - want["Qji"].get<double>()) / 2.0;
    EXPECT_NEAR(link["mva"].get<double>(), std::hypot(p, q), powerTol) << at;
  }
  ExpectBits(doc["losses"]["p"], net.Losses.re, "losses p");
  ExpectBits(doc["losses"]["q"], net.Losses.im, "losses q");
  EXPECT_NEAR(doc["losses"]["p"].get<double>(), ref["losses"]["P"].get<double>(), powerTol);
  EXPECT_NEAR(doc["losses"]["q"].get<double>(), ref["losses"]["Q"].get<double>(), powerTol);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonOfReferenceCase,
                         ::testing::ValuesIn(testing::ReferenceCases()),
                         [](const ::testing::TestParamInfo<testing::ReferenceCase>& info) {
                           return info.param.name;
                         });

// A run that went wrong still gives a document a script can read: values
// that are not finite are null, and the outcome says it did not converge.
TEST(JsonResults, NonFiniteValuesAreNullAndTheOutcomeIsKept) {
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  net.Pcalc[2] = std::nan("");
  net.LinkFlow[1].Sij.re = HUGE_VAL;
  net.LinkFlow[1].Sji.im = -HUGE_VAL;
  net.NewtonIter = 500;
  const std::string text = JsonResults(net, "SAMPLE.PRN", testing::TestStamp());
  const json doc = json::parse(text);
  EXPECT_TRUE(doc["buses"][1]["p"].is_null());
  EXPECT_TRUE(doc["links"][0]["pij"].is_null());
  EXPECT_TRUE(doc["links"][0]["qji"].is_null());
  EXPECT_TRUE(doc["links"][0]["mva"].is_null());
  EXPECT_TRUE(doc["links"][0]["loss_p"].is_null());
  EXPECT_TRUE(doc["links"][0]["qij"].is_number());
  EXPECT_EQ(doc["solution"]["converged"], false);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

// The layout a reader of lines can rely on: the case and the solution first,
// then one line per bus and per link, the losses last; an empty table is [].
TEST(JsonResults, OneLinePerBusAndPerLink) {
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  const std::string text = JsonResults(net, "SAMPLE.PRN", testing::TestStamp());
  const std::vector<std::string> lines = testing::SplitLines(text, "\n");
  std::vector<std::string> busLines, linkLines;
  for (const std::string& line : lines) {
    if (line.starts_with("    {\"number\": ")) {
      (line.find("\"from\"") == std::string::npos ? busLines : linkLines).push_back(line);
    }
  }
  ASSERT_EQ(busLines.size(), 6u);
  ASSERT_EQ(linkLines.size(), 11u);
  EXPECT_TRUE(busLines[0].starts_with("    {\"number\": 1, \"name\": \"Bus_1\", \"type\": \"S\", "))
      << busLines[0];
  EXPECT_TRUE(text.starts_with("{\n  \"format\": \"1\",\n  \"program\": \"TEVO V1.11\",\n  \"run\": "
                              "{\"time\": \"1994-03-07T09:05:02\", \"id\": \"0123456789abcdef\"},\n"
                              "  \"case\": {"))
      << text.substr(0, 120);
  EXPECT_TRUE(text.ends_with("\n  ],\n  \"losses\": {\"p\": " + ShortestNumber(net.Losses.re) +
                             ", \"q\": " + ShortestNumber(net.Losses.im) + "}\n}\n"));

  Network alone;
  testing::SolveCaseText(alone, "NBUS 1 N\r\nNLINK 0\r\nAlone\r\n1 1 0\r\nL B1 0 0\r\n");
  const json doc = json::parse(JsonResults(alone, "ALONE.PRN", testing::TestStamp()));
  EXPECT_EQ(doc["buses"].size(), 1u);
  EXPECT_TRUE(doc["links"].is_array());
  EXPECT_TRUE(doc["links"].empty());
  EXPECT_NE(JsonResults(alone, "ALONE.PRN", testing::TestStamp()).find("\n  \"links\": [],\n"),
            std::string::npos);
}

// Names as read: quotes and commas escaped, a code page 437 byte as its
// character, UTF-8 kept.
TEST(JsonResults, NamesBecomeValidUtf8) {
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  net.BusName[1] = "Gen,\"A\"\x82";    // 0x82 is e acute in code page 437
  net.LinkName[2] = "Z\xC3\xBCrich";   // already UTF-8
  net.ProblemName = "Ma\x94t\x07";     // o umlaut and a control byte
  const json doc = json::parse(JsonResults(net, "dir/SAMPLE.PRN", testing::TestStamp()));
  EXPECT_EQ(doc["buses"][0]["name"], "Gen,\"A\"\xC3\xA9");
  EXPECT_EQ(doc["links"][1]["name"], "Z\xC3\xBCrich");
  EXPECT_EQ(doc["case"]["problem"], "Ma\xC3\xB6t\x07");
}

}  // namespace
}  // namespace tevo
