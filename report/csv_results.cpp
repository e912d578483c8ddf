#include "report/csv_results.h"

#include <cmath>
#include <string_view>
#include <variant>

#include "report/shortest_number.h"

namespace tevo {

namespace {

std::string Field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A spreadsheet takes a field that begins with one of these for a formula
// and runs it; an apostrophe first makes it text there.
bool ReadAsFormula(std::string_view text) {
  constexpr std::string_view FormulaStarts = "=+-@\t\r";
  return !text.empty() && FormulaStarts.find(text.front()) != std::string_view::npos;
}

struct CellText {
  std::string operator()(std::monostate) const { return ""; }
  std::string operator()(long long i) const { return std::to_string(i); }
  std::string operator()(const std::string& s) const {
    return Field(ReadAsFormula(s) ? "'" + s : s);
  }
  std::string operator()(double x) const { return std::isfinite(x) ? ShortestNumber(x) : ""; }
};

}  // namespace

std::string CsvText(const ResultTable& table) {
  std::string out;
  for (std::size_t c = 0; c < table.keys.size(); ++c) {
    if (c > 0) out += ',';
    out += table.keys[c];
  }
  out += "\r\n";
  std::vector<ResultCell> cells;
  for (std::size_t r = 0; r < table.count; ++r) {
    table.row(r, cells);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += ',';
      out += std::visit(CellText{}, cells[c]);
    }
    out += "\r\n";
  }
  return out;
}

std::string BusesCsv(const Network& net) { return CsvText(BusResultTable(net)); }

std::string LinksCsv(const Network& net) { return CsvText(LinkResultTable(net)); }

std::string BusesCsv(const LargeNetwork& net) { return CsvText(BusResultTable(net)); }

std::string LinksCsv(const LargeNetwork& net) { return CsvText(LinkResultTable(net)); }

}  // namespace tevo
