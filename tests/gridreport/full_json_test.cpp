// The JSON file of a full case, read back with nlohmann-json: every key in
// its order, the values of the hand-worked case, nulls where a value is
// not given or not finite, names as UTF-8, and one line per row.
#include "gridreport/full_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "grid_fixture.h"
#include "report_text.h"

namespace tevo::testing {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

Keys KeysOf(const Json& object) {
  Keys keys;
  for (auto m = object.begin(); m != object.end(); ++m) keys.push_back(m.key());
  return keys;
}

Json SmallDocument() {
  const GridCase c = SmallGridCase();
  return Json::parse(gridreport::FullJsonText(c.grid, c.solution, TestHeading()));
}

TEST(FullJson, EveryKeyInItsOrder) {
  const Json doc = SmallDocument();
  EXPECT_EQ(KeysOf(doc),
            (Keys{"format", "program", "run", "case", "solution", "buses", "links", "generators"}));
  EXPECT_EQ(KeysOf(doc["run"]), (Keys{"time", "id"}));
  EXPECT_EQ(doc["run"]["id"], TestHeading().stamp.id);
  EXPECT_EQ(KeysOf(doc["case"]), (Keys{"input", "name", "base_mva", "bus_count", "link_count",
                                       "generator_count", "isolated_bus_count"}));
  EXPECT_EQ(KeysOf(doc["solution"]),
            (Keys{"converged", "options", "newton_steps", "limit_rounds", "limits_infeasible",
                  "mismatch", "swing_buses", "history"}));
  const struct {
    const char* table;
    std::size_t rows;
    Keys keys;
  } tables[] = {
      {"buses",
       3,
       {"number", "name", "type", "vm", "va_deg", "p", "q", "gs", "bs", "vmin", "vmax", "base_kv"}},
      {"links",
       3,
       {"row", "from", "to", "status", "tap", "shift_deg", "pij", "qij", "pji", "qji", "rate_a",
        "loading"}},
      {"generators", 4, {"row", "bus", "status", "pg", "qg", "qmin", "qmax", "at_limit"}},
  };
  for (const auto& t : tables) {
    ASSERT_EQ(doc[t.table].size(), t.rows) << t.table;
    for (const Json& row : doc[t.table]) EXPECT_EQ(KeysOf(row), t.keys) << t.table;
  }
}

TEST(FullJson, ValuesOfTheHandWorkedCase) {
  const GridCase c = SmallGridCase();
  const Json doc = SmallDocument();
  EXPECT_EQ(doc["format"], "full-1");
  EXPECT_EQ(doc["program"], "TEVO V1.11");
  EXPECT_EQ(doc["case"], Json::parse(R"({"input": "cases/small3.m", "name": "small3",
      "base_mva": 100, "bus_count": 3, "link_count": 3, "generator_count": 4,
      "isolated_bus_count": 0})"));
  const Json& s = doc["solution"];
  EXPECT_EQ(s["converged"], true);
  EXPECT_EQ(s["options"], Json::parse(R"(["--q-limits"])"));
  EXPECT_EQ(s["newton_steps"], 4);
  EXPECT_EQ(s["limit_rounds"], 1);
  EXPECT_EQ(s["limits_infeasible"], false);
  EXPECT_EQ(s["mismatch"], 3.5e-10);
  EXPECT_EQ(s["swing_buses"], Json::parse("[10]"));
  EXPECT_EQ(s["history"].get<std::vector<double>>(), c.solution.history);

  // Buses: the type as solved, |V| and the absolute angle of the solution,
  // the injection, the shunt and limits per unit, the base kV.
  const Json& buses = doc["buses"];
  EXPECT_EQ(buses[0]["number"], 10);
  EXPECT_EQ(buses[0]["name"], "North");
  const char* types[] = {"S", "L", "L"};
  const double vm[] = {1.0, 1.004987562112089, 0.9373739239798815};
  const double va[] = {0.0, -5.710593137499643, -16.72753124275047};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(buses[k]["type"], types[k]) << k;
    EXPECT_NEAR(buses[k]["vm"].get<double>(), vm[k], 1e-12) << k;
    EXPECT_NEAR(buses[k]["va_deg"].get<double>(), va[k], 1e-10) << k;
    // The injection as the solution holds it, to the bit.
    EXPECT_EQ(buses[k]["p"].get<double>(), c.solution.injection[k].real()) << k;
    EXPECT_EQ(buses[k]["q"].get<double>(), c.solution.injection[k].imag()) << k;
  }
  EXPECT_EQ(buses[0]["p"], 1);
  EXPECT_NEAR(buses[2]["p"].get<double>(), -0.44885414718953626, 1e-12);
  EXPECT_NEAR(buses[2]["q"].get<double>(), 0.04703083655372538, 1e-12);
  EXPECT_EQ(buses[2]["gs"], 0);
  EXPECT_EQ(buses[2]["bs"], 0.1);
  EXPECT_EQ(buses[2]["vmin"], 0.95);
  EXPECT_EQ(buses[2]["vmax"], 1.05);
  EXPECT_EQ(buses[2]["base_kv"], 115);

  // Links: file rows and bus numbers, the tap and the shift in degrees, the
  // flows, the rating per unit and the loading in %; zero flows out of
  // service.
  const Json& links = doc["links"];
  EXPECT_EQ(links[0], Json::parse(R"({"row": 1, "from": 10, "to": 20, "status": 1, "tap": 1,
      "shift_deg": 0, "pij": 1, "qij": 0, "pji": -1, "qji": 0.1, "rate_a": 0.8,
      "loading": 125.62344526401112})"));
  EXPECT_EQ(links[1]["tap"], 1.1);
  EXPECT_NEAR(links[1]["shift_deg"].get<double>(), 5.0, 1e-12);
  EXPECT_NEAR(links[1]["pij"].get<double>(), 0.44885414718953626, 1e-12);
  EXPECT_NEAR(links[1]["qji"].get<double>(), 0.13489782388946944, 1e-12);
  EXPECT_TRUE(links[1]["rate_a"].is_null());
  EXPECT_TRUE(links[1]["loading"].is_null());
  EXPECT_EQ(links[2], Json::parse(R"({"row": 3, "from": 10, "to": 30, "status": 0, "tap": 1,
      "shift_deg": 0, "pij": 0, "qij": 0, "pji": 0, "qji": 0, "rate_a": 1, "loading": 0})"));

  // Generators: per unit, infinite limits null, the limit a generator was
  // fixed at, zero out of service.
  const Json& gens = doc["generators"];
  EXPECT_EQ(gens[0], Json::parse(R"({"row": 1, "bus": 10, "status": 1, "pg": 0.7, "qg": 0.05,
      "qmin": -0.1, "qmax": 0.04, "at_limit": null})"));
  EXPECT_TRUE(gens[1]["qmin"].is_null());
  EXPECT_TRUE(gens[1]["qmax"].is_null());
  EXPECT_EQ(gens[2]["at_limit"], "max");
  EXPECT_EQ(gens[3], Json::parse(R"({"row": 4, "bus": 30, "status": 0, "pg": 0, "qg": 0,
      "qmin": -0.1, "qmax": 0.1, "at_limit": null})"));
}

// As the .PRN format's file: every bus, link and generator object on a line
// of its own, so that a line-oriented tool can take them one by one.
TEST(FullJson, EachRowOnALineOfItsOwn) {
  const GridCase c = SmallGridCase();
  const std::vector<std::string> lines =
      ReportLines(gridreport::FullJsonText(c.grid, c.solution, TestHeading()));
  int buses = 0, rows = 0;
  for (const std::string& line : lines) {
    if (line.rfind("    {\"number\": ", 0) == 0) ++buses;
    if (line.rfind("    {\"row\": ", 0) == 0) ++rows;
    if (line.rfind("    {", 0) == 0) {
      EXPECT_TRUE(Json::accept(line.substr(0, line.find_last_of('}') + 1))) << line;
    }
  }
  EXPECT_EQ(buses, 3);
  EXPECT_EQ(rows, 3 + 4);
}

// Values not finite are null, reals keep every bit (1e300, 1e-300), and
// names become UTF-8: kept where they are, read as code page 437 where not.
TEST(FullJson, ExtremesAreNullOrExactAndNamesAreUtf8) {
  const GridCase c = HugeGridCase();
  const Json doc = Json::parse(gridreport::FullJsonText(c.grid, c.solution, TestHeading()));
  EXPECT_EQ(doc["buses"][0]["name"], c.grid.buses[0].name);
  EXPECT_EQ(doc["buses"][1]["name"], "\xC3\xA9\xC3\xB6 code page\t437 \x01 name");
  EXPECT_EQ(doc["buses"][0]["number"], 123456789012345LL);
  EXPECT_TRUE(doc["buses"][2]["vm"].is_null());
  EXPECT_EQ(doc["buses"][2]["gs"], -1e300);
  EXPECT_EQ(doc["buses"][1]["p"], -1e300);
  EXPECT_TRUE(doc["buses"][1]["q"].is_null());
  EXPECT_EQ(doc["buses"][2]["p"], 0);
  EXPECT_EQ(doc["links"][1]["pij"], -1e-300);
  EXPECT_TRUE(doc["links"][0]["pji"].is_null());
  EXPECT_EQ(doc["case"]["base_mva"], 1e300);
  EXPECT_EQ(doc["solution"]["mismatch"], std::numeric_limits<double>::max());
  EXPECT_TRUE(doc["solution"]["history"][1].is_null());
  EXPECT_TRUE(doc["generators"][1]["qg"].is_null());
}

}  // namespace
}  // namespace tevo::testing
