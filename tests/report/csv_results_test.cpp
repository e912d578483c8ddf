// The CSV result files, read back by a CSV reader of the test side: a header
// of the JSON's keys, one record per bus or link, and in every field the same
// value as the JSON holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "report/csv_results.h"
#include "report/json_results.h"
#include "support/csv_reader.h"
#include "support/fixtures.h"
#include "support/solve_case.h"

namespace tevo {
namespace {

// The key order of the file is part of its layout.
using json = nlohmann::ordered_json;
using testing::CsvRecord;

// The run id every row ends with.
const std::string RunId = testing::TestStamp().id;

// Checks the records against the JSON's array of objects, key by key: texts
// equal, numbers of the same bits (an empty field for a null); the last
// column is the run's id.
void ExpectSameTable(const std::vector<CsvRecord>& records, const json& objects) {
  ASSERT_EQ(records.size(), objects.size() + 1);
  const CsvRecord& header = records[0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : objects[0].items()) keys.push_back(key);
  keys.push_back("run");
  ASSERT_EQ(header, keys);
  keys.pop_back();
  for (std::size_t r = 0; r < objects.size(); ++r) {
    const CsvRecord& record = records[r + 1];
    ASSERT_EQ(record.size(), keys.size() + 1) << "record " << r + 1;
    EXPECT_EQ(record.back(), RunId) << "record " << r + 1;
    for (std::size_t c = 0; c < keys.size(); ++c) {
      const json& value = objects[r][keys[c]];
      const std::string& field = record[c];
      const std::string at = keys[c] + " of record " + std::to_string(r + 1);
      if (value.is_string()) {
        EXPECT_EQ(field, value.get<std::string>()) << at;
      } else if (value.is_null()) {
        EXPECT_EQ(field, "") << at;
      } else {
        char* end = nullptr;
        const double x = std::strtod(field.c_str(), &end);
        EXPECT_EQ(*end, '\0') << at << ": " << field;
        EXPECT_EQ(x, value.get<double>()) << at;
        EXPECT_EQ(std::signbit(x), std::signbit(value.get<double>())) << at;
      }
    }
  }
}

class CsvOfReferenceCase : public ::testing::TestWithParam<testing::ReferenceCase> {};

TEST_P(CsvOfReferenceCase, HoldsTheJsonsValues) {
  Network net;
  testing::SolveCaseFile(net, GetParam().input);
  const json doc = json::parse(JsonResults(net, GetParam().name, testing::TestStamp()));
  ExpectSameTable(testing::ReadCsv(BusesCsv(net, RunId)), doc["buses"]);
  ExpectSameTable(testing::ReadCsv(LinksCsv(net, RunId)), doc["links"]);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvOfReferenceCase,
                         ::testing::ValuesIn(testing::ReferenceCases()),
                         [](const ::testing::TestParamInfo<testing::ReferenceCase>& info) {
                           return info.param.name;
                         });

TEST(CsvResults, NamesWithCommasQuotesAndCodePage437Survive) {
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  net.BusName[2] = "North,\"Hill\"\x82";  // 0x82 is e acute in code page 437
  net.LinkName[3] = "A\"B";
  net.Pcalc[4] = std::nan("");
  const std::string buses = BusesCsv(net, RunId);
  EXPECT_NE(buses.find("\r\n2,\"North,\"\"Hill\"\"\xC3\xA9\",G,"), std::string::npos) << buses;
  const json doc = json::parse(JsonResults(net, "SAMPLE.PRN", testing::TestStamp()));
  ExpectSameTable(testing::ReadCsv(buses), doc["buses"]);
  ExpectSameTable(testing::ReadCsv(LinksCsv(net, RunId)), doc["links"]);
  EXPECT_EQ(testing::ReadCsv(buses)[2][1], "North,\"Hill\"\xC3\xA9");
  EXPECT_EQ(testing::ReadCsv(buses)[4][5], "");  // the NaN
}

// A name a spreadsheet would run as a formula is text there, after an
// apostrophe; the JSON keeps the name as read.
TEST(CsvResults, NamesThatReadAsFormulasBecomeText) {
  const struct {
    const char* name;
    const char* field;  // as the CSV reader gives it back
  } cases[] = {
      {"=1+2", "'=1+2"},           {"+A1", "'+A1"},   {"-5", "'-5"},
      {"@SUM(A1)", "'@SUM(A1)"},   {"\tX", "'\tX"},  {"=A,\"B\"", "'=A,\"B\""},
      {"Bus=1", "Bus=1"},          {"A-1", "A-1"},    {"'quoted", "'quoted"},
  };
  Network net;
  testing::SolveCaseFile(net, testing::SampleFile());
  for (const auto& c : cases) {
    net.BusName[3] = c.name;
    net.LinkName[5] = c.name;
    EXPECT_EQ(testing::ReadCsv(BusesCsv(net, RunId))[3][1], c.field) << c.name;
    EXPECT_EQ(testing::ReadCsv(LinksCsv(net, RunId))[5][1], c.field) << c.name;
    const json doc = json::parse(JsonResults(net, "SAMPLE.PRN", testing::TestStamp()));
    EXPECT_EQ(doc["buses"][2]["name"], c.name);
  }
}

TEST(CsvResults, AnEmptyTableIsItsHeader) {
  Network net;
  net.NLink = 0;
  EXPECT_EQ(LinksCsv(net, RunId),
            "number,name,from,to,r,x,b_half,pij,qij,pji,qji,mva,loss_p,loss_q,run\r\n");
}

}  // namespace
}  // namespace tevo
