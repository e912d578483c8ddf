// The CSV files of a full case, read back by the tests' own RFC 4180 reader:
// the JSON's keys as header rows, one record per bus, branch row and
// generator row with the JSON's values, empty fields for nulls, and names
// quoted and kept from a spreadsheet's formulas.
#include "gridreport/full_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "grid_fixture.h"
#include "gridreport/full_json.h"
#include "support/csv_reader.h"

namespace tevo::testing {
namespace {

using Json = nlohmann::ordered_json;

// A field holds the JSON's value: the same integer or text, a real that
// reads back to the same double, empty for null.
void ExpectField(const std::string& field, const Json& value, const std::string& where) {
  if (value.is_null()) {
    EXPECT_EQ(field, "") << where;
  } else if (value.is_string()) {
    EXPECT_EQ(field, value.get<std::string>()) << where;
  } else if (value.is_number_float()) {
    EXPECT_EQ(std::stod(field), value.get<double>()) << where;
  } else {
    EXPECT_EQ(field, value.dump()) << where;
  }
}

// Every table is the JSON's, key for key and value for value.
TEST(FullCsv, TablesAreTheJsonsTables) {
  GridCase c = SmallGridCase();
  c.grid.buses[1].name = "Mid, \"dle\"";
  const gridreport::FullCsv csv = gridreport::FullCsvTexts(c.grid, c.solution, "0123456789abcdef");
  const Json doc = Json::parse(gridreport::FullJsonText(c.grid, c.solution, TestHeading()));
  const struct {
    const std::string& text;
    const char* table;
  } tables[] = {{csv.buses, "buses"}, {csv.links, "links"}, {csv.generators, "generators"}};
  for (const auto& t : tables) {
    const std::vector<CsvRecord> records = ReadCsv(t.text);
    const Json& rows = doc[t.table];
    ASSERT_EQ(records.size(), rows.size() + 1) << t.table;
    // The JSON's keys, then the run's id in a column of its own.
    CsvRecord header;
    for (auto m = rows[0].begin(); m != rows[0].end(); ++m) header.push_back(m.key());
    CsvRecord withRun = header;
    withRun.push_back("run");
    EXPECT_EQ(records[0], withRun) << t.table;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(records[r + 1].size(), withRun.size()) << t.table << " row " << r;
      EXPECT_EQ(records[r + 1].back(), "0123456789abcdef") << t.table << " row " << r;
      for (std::size_t f = 0; f < header.size(); ++f) {
        ExpectField(records[r + 1][f], rows[r][header[f]],
                    std::string(t.table) + " row " + std::to_string(r) + " " + header[f]);
      }
    }
  }
  EXPECT_NE(csv.buses.find("\r\n20,\"Mid, \"\"dle\"\"\",L,"), std::string::npos);
  EXPECT_NE(csv.generators.find("\r\n2,10,1,0.5,0.05,,,,0123456789abcdef\r\n"), std::string::npos);
}

TEST(FullCsv, NamesAreKeptFromASpreadsheetsFormulas) {
  GridCase c = SmallGridCase();
  const char* names[] = {"=1+2", "@SUM(A1)", "-3"};
  for (std::size_t k = 0; k < 3; ++k) c.grid.buses[k].name = names[k];
  const std::vector<CsvRecord> records =
      ReadCsv(gridreport::FullCsvTexts(c.grid, c.solution, "0123456789abcdef").buses);
  EXPECT_EQ(records[1][1], "'=1+2");
  EXPECT_EQ(records[2][1], "'@SUM(A1)");
  EXPECT_EQ(records[3][1], "'-3");
}

}  // namespace
}  // namespace tevo::testing
