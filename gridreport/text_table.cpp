#include "gridreport/text_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "report/utf8_text.h"

namespace tevo::gridreport {

namespace {

constexpr std::string_view Indent = "  ";
constexpr std::string_view Gap = "  ";

// Written straight into out, its blanks at the end taken off again.
void AppendLine(const std::vector<TextColumn>& columns, const std::vector<std::size_t>& widths,
                const std::vector<std::string>& cells, std::string& out) {
  out += Indent;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string_view cell = c < cells.size() ? std::string_view(cells[c]) : "";
    const std::size_t pad = widths[c] - std::min(widths[c], TextWidth(cell));
    if (c > 0) out += Gap;
    if (!columns[c].text) out.append(pad, ' ');
    out += cell;
    if (columns[c].text) out.append(pad, ' ');
  }
  const std::size_t last = out.find_last_not_of(' ');
  out.erase(last == std::string::npos ? 0 : last + 1);
  out += '\n';
}

}  // namespace

void AppendTable(const TextTable& table, std::string& out) {
  const std::size_t n = table.columns.size();
  std::vector<std::size_t> widths(n, 1);
  const auto measure = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < n && c < cells.size(); ++c) {
      widths[c] = std::max(widths[c], TextWidth(cells[c]));
    }
  };
  for (std::size_t c = 0; c < n; ++c) {
    widths[c] =
        std::max({widths[c], TextWidth(table.columns[c].top), TextWidth(table.columns[c].bottom)});
  }
  // Each row's cells are made once: kept end to end in one text while the
  // widths are found, then laid out (a cell of a large case's table is made
  // by a formatting that costs more than keeping it).
  std::vector<std::string> cells;
  std::string kept;
  std::vector<std::size_t> ends;
  ends.reserve(table.count * n);
  for (std::size_t r = 0; r < table.count; ++r) {
    table.row(r, cells);
    cells.resize(n);
    measure(cells);
    for (const std::string& cell : cells) {
      kept += cell;
      ends.push_back(kept.size());
    }
  }
  for (const auto& footer : table.footer) measure(footer);

  std::vector<std::string> heading(n);
  for (std::size_t c = 0; c < n; ++c) heading[c] = table.columns[c].top;
  AppendLine(table.columns, widths, heading, out);
  for (std::size_t c = 0; c < n; ++c) heading[c] = table.columns[c].bottom;
  AppendLine(table.columns, widths, heading, out);
  std::vector<std::string> rule(n);
  for (std::size_t c = 0; c < n; ++c) rule[c] = std::string(widths[c], '-');
  AppendLine(table.columns, widths, rule, out);
  std::size_t start = 0;
  for (std::size_t r = 0; r < table.count; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      const std::size_t end = ends[r * n + c];
      cells[c].assign(kept, start, end - start);
      start = end;
    }
    AppendLine(table.columns, widths, cells, out);
  }
  if (table.footer.empty()) return;
  AppendLine(table.columns, widths, rule, out);
  for (const auto& footer : table.footer) AppendLine(table.columns, widths, footer, out);
}

TextTable FieldTable(std::vector<TextField> fields, std::size_t count) {
  TextTable table;
  std::vector<std::string> totals;
  for (const TextField& field : fields) {
    table.columns.push_back(field.column);
    totals.push_back(field.total);
  }
  if (std::any_of(totals.begin(), totals.end(), [](const auto& t) { return !t.empty(); })) {
    table.footer.push_back(std::move(totals));
  }
  table.count = count;
  table.row = [fields = std::move(fields)](std::size_t r, std::vector<std::string>& cells) {
    cells.resize(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) cells[c] = fields[c].cell(r);
  };
  return table;
}

TextTable RowsTable(std::vector<TextColumn> columns, std::vector<std::vector<std::string>> rows) {
  TextTable table;
  table.columns = std::move(columns);
  table.count = rows.size();
  table.row = [rows = std::move(rows)](std::size_t r, std::vector<std::string>& cells) {
    cells = rows[r];
  };
  return table;
}

namespace {

// x * 10^decimals rounded to a whole number, where that rounding is the
// rounding of x's exact decimal value: the product carries at most half an
// ulp of error, so it is taken only where it lies farther than that from a
// tie. Reports print tens of thousands of values, and the integer form is
// about twenty times faster than the general fixed conversion.
std::optional<long long> ScaledWhole(double x, int decimals) {
  static constexpr double Powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals < 0 || decimals > 6) return std::nullopt;
  const double scaled = x * Powers[decimals];
  if (!(std::fabs(scaled) < 1e15)) return std::nullopt;
  const double fraction = std::fabs(scaled - std::trunc(scaled));
  if (std::fabs(fraction - 0.5) <= std::fabs(scaled) * 2.3e-16 + 1e-300) return std::nullopt;
  return std::llround(scaled);
}

}  // namespace

std::string Fixed(double x, int decimals) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  if (const std::optional<long long> whole = ScaledWhole(x, decimals)) {
    char digits[24];
    const unsigned long long magnitude =
        *whole < 0 ? 0ULL - static_cast<unsigned long long>(*whole) : static_cast<unsigned long long>(*whole);
    std::string s(digits, std::to_chars(digits, digits + sizeof digits, magnitude).ptr);
    const std::size_t width = static_cast<std::size_t>(decimals) + 1;
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    if (decimals > 0) s.insert(s.size() - static_cast<std::size_t>(decimals), 1, '.');
    if (*whole < 0) s.insert(0, 1, '-');
    return s;
  }
  // The widest double in fixed form: 309 digits, a sign, a point, decimals.
  char text[400];
  const auto result =
      std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals);
  std::string s(text, result.ptr);
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string Scientific(double x) {
  if (!std::isfinite(x)) return Fixed(x, 0);
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 2);
  return std::string(text, result.ptr);
}

std::size_t TextWidth(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string ShownName(std::string_view bytes) {
  std::string name = Utf8Text(bytes);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  }
  return name;
}

}  // namespace tevo::gridreport
