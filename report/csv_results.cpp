/*
 * Turns a ResultTable into one CSV string: CsvText writes the keys, then fetches each row into a
 * reused buffer and words each cell by its type through CellText. The BusesCsv and LinksCsv
 * overloads just choose the table.
 */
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
    // Doubles a quote, so a"b becomes "a""b".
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

// Only texts get the formula test and quoting; a negative number keeps its leading minus without
// an apostrophe.
struct CellText {
  std::string operator()(std::monostate) const { return ""; }
  std::string operator()(long long i) const { return std::to_string(i); }
  std::string operator()(const std::string& s) const {
    // The apostrophe goes on before the quoting, so it lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    return Field(ReadAsFormula(s) ? "'" + s : s);
  }
  std::string operator()(double x) const { return std::isfinite(x) ? ShortestNumber(x) : ""; }
};

}  // namespace

std::string CsvText(const ResultTable& table, std::string_view runId) {
  // Worded once for all rows, by the rules of a text cell.
  const std::string runField = CellText{}(std::string(runId));
  std::string out;
  for (std::size_t c = 0; c < table.keys.size(); ++c) {
    out += table.keys[c];
    out += ',';
  }
  // Each key left a comma behind it, so this closes the header without an empty column.
  out += "run\r\n";
  std::vector<ResultCell> cells;
  for (std::size_t r = 0; r < table.count; ++r) {
    table.row(r, cells);
    for (const ResultCell& cell : cells) {
      out += std::visit(CellText{}, cell);
      out += ',';
    }
    out += runField;
    out += "\r\n";
  }
  return out;
}

std::string BusesCsv(const Network& net, std::string_view runId) {
  return CsvText(BusResultTable(net), runId);
}

std::string LinksCsv(const Network& net, std::string_view runId) {
  return CsvText(LinkResultTable(net), runId);
}

std::string BusesCsv(const LargeNetwork& net, std::string_view runId) {
  return CsvText(BusResultTable(net), runId);
}

std::string LinksCsv(const LargeNetwork& net, std::string_view runId) {
  return CsvText(LinkResultTable(net), runId);
}

}  // namespace tevo
