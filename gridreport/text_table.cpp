#include "gridreport/text_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "report/utf8_text.h"

namespace tevo::gridreport {

namespace {

constexpr std::string_view Indent = "  ";
constexpr std::string_view Gap = "  ";

// The characters of a cell: its bytes where all are ASCII, as every number
// is; counted by TextWidth otherwise.
std::size_t CellWidth(std::string_view cell) {
  for (const char c : cell) {
    if (static_cast<unsigned char>(c) >= 0x80) return TextWidth(cell);
  }
  return cell.size();
}

// One line of cells of the given widths, written straight into out, its
// blanks at the end taken off again.
class LineWriter {
 public:
  LineWriter(const std::vector<TextColumn>& columns, const std::vector<std::size_t>& widths,
             std::string& out)
      : columns_(columns), widths_(widths), out_(out) {}

  void Begin() {
    out_ += Indent;
    column_ = 0;
  }
  void Cell(std::string_view cell, std::size_t width) {
    const std::size_t c = column_++;
    const std::size_t pad = widths_[c] - std::min(widths_[c], width);
    if (c > 0) out_ += Gap;
    if (!columns_[c].text) out_.append(pad, ' ');
    out_ += cell;
    if (columns_[c].text) out_.append(pad, ' ');
  }
  void End() {
    for (; column_ < columns_.size();) Cell("", 0);
    const std::size_t last = out_.find_last_not_of(' ');
    out_.erase(last == std::string::npos ? 0 : last + 1);
    out_ += '\n';
  }
  void Line(const std::vector<std::string>& cells) {
    Begin();
    for (std::size_t c = 0; c < columns_.size() && c < cells.size(); ++c) {
      Cell(cells[c], CellWidth(cells[c]));
    }
    End();
  }

 private:
  const std::vector<TextColumn>& columns_;
  const std::vector<std::size_t>& widths_;
  std::string& out_;
  std::size_t column_ = 0;
};

}  // namespace

void AppendTable(const TextTable& table, std::string& out) {
  const std::size_t n = table.columns.size();
  std::vector<std::size_t> widths(n, 1);
  for (std::size_t c = 0; c < n; ++c) {
    widths[c] =
        std::max({widths[c], TextWidth(table.columns[c].top), TextWidth(table.columns[c].bottom)});
  }
  // Each row's cells are made once: kept end to end in one text, with their
  // widths, while the columns' widths are found, then laid out from there (a
  // cell of a large case's table is made by a formatting that costs more than
  // keeping it).
  std::vector<std::string> cells;
  std::string kept;
  struct Kept {
    std::size_t end, width;
  };
  std::vector<Kept> ends;
  ends.reserve(table.count * n);
  kept.reserve(table.count * n * 8);
  for (std::size_t r = 0; r < table.count; ++r) {
    table.row(r, cells);
    for (std::size_t c = 0; c < n; ++c) {
      const std::string_view cell = c < cells.size() ? std::string_view(cells[c]) : "";
      const std::size_t width = CellWidth(cell);
      widths[c] = std::max(widths[c], width);
      kept += cell;
      ends.push_back({kept.size(), width});
    }
  }
  for (const auto& footer : table.footer) {
    for (std::size_t c = 0; c < n && c < footer.size(); ++c) {
      widths[c] = std::max(widths[c], CellWidth(footer[c]));
    }
  }

  LineWriter line(table.columns, widths, out);
  const std::size_t widest =
      2 * n + 2 + std::accumulate(widths.begin(), widths.end(), std::size_t{0});
  out.reserve(out.size() + (table.count + 4) * widest);
  std::vector<std::string> heading(n);
  for (std::size_t c = 0; c < n; ++c) heading[c] = table.columns[c].top;
  line.Line(heading);
  for (std::size_t c = 0; c < n; ++c) heading[c] = table.columns[c].bottom;
  line.Line(heading);
  std::vector<std::string> rule(n);
  for (std::size_t c = 0; c < n; ++c) rule[c] = std::string(widths[c], '-');
  line.Line(rule);
  // The rows are laid out in a line of blanks of the table's width, each
  // cell copied to its place, which is the same text as the writer's for a
  // row of one byte per character (the writer takes the others).
  std::vector<std::size_t> place(n);
  std::size_t lineWidth = Indent.size();
  for (std::size_t c = 0; c < n; ++c) {
    if (c > 0) lineWidth += Gap.size();
    place[c] = lineWidth;
    lineWidth += widths[c];
  }
  std::string blankLine(lineWidth, ' ');
  std::size_t start = 0;
  for (std::size_t r = 0; r < table.count; ++r) {
    const Kept* row = &ends[r * n];
    const std::size_t rowStart = start;
    bool oneBytePerCharacter = true;
    for (std::size_t c = 0; c < n; ++c) {
      oneBytePerCharacter = oneBytePerCharacter && row[c].end - start == row[c].width;
      start = row[c].end;
    }
    start = rowStart;
    if (!oneBytePerCharacter) {
      line.Begin();
      for (std::size_t c = 0; c < n; ++c) {
        line.Cell(std::string_view(kept).substr(start, row[c].end - start), row[c].width);
        start = row[c].end;
      }
      line.End();
      continue;
    }
    std::fill(blankLine.begin(), blankLine.end(), ' ');
    std::size_t used = 0;
    for (std::size_t c = 0; c < n; ++c) {
      const std::size_t size = row[c].end - start;
      const std::size_t at = place[c] + (table.columns[c].text ? 0 : widths[c] - size);
      std::copy_n(kept.data() + start, size, blankLine.data() + at);
      if (size > 0) used = at + size;
      start = row[c].end;
    }
    out.append(blankLine, 0, used);
    out += '\n';
  }
  if (table.footer.empty()) return;
  line.Line(rule);
  for (const auto& footer : table.footer) line.Line(footer);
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
  const double whole = std::trunc(scaled);
  const double fraction = std::fabs(scaled - whole);  // exact
  if (std::fabs(fraction - 0.5) <= std::fabs(scaled) * 2.3e-16 + 1e-300) return std::nullopt;
  // Away from a tie, the nearest whole number is the truncation or the next
  // one away from zero, as the fraction says.
  const long long truncated = static_cast<long long>(whole);
  if (!(fraction > 0.5)) return truncated;
  return scaled < 0 ? truncated - 1 : truncated + 1;
}

}  // namespace

std::string Fixed(double x, int decimals) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  if (const std::optional<long long> whole = ScaledWhole(x, decimals)) {
    // The digits written from the right: the decimals, the point, then at
    // least one whole digit and the sign.
    char text[32];
    char* p = text + sizeof text;
    const auto unsignedWhole = static_cast<unsigned long long>(*whole);
    unsigned long long magnitude = *whole < 0 ? 0ULL - unsignedWhole : unsignedWhole;
    for (int d = 0; d < decimals; ++d, magnitude /= 10) {
      *--p = static_cast<char>('0' + magnitude % 10);
    }
    if (decimals > 0) *--p = '.';
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (*whole < 0) *--p = '-';
    return std::string(p, text + sizeof text);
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
