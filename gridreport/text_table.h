// The tables of the full report and the texts of their cells: columns headed
// by two lines, each as wide as its widest heading or cell and two blanks
// from the next, so that no value runs into another whatever the widths;
// numbers right-aligned, texts left-aligned. The rows are made twice, once
// to measure them and once to write them, so that a large case never holds
// all its cells at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tevo::gridreport {

struct TextColumn {
  std::string top, bottom;  // the heading's two lines
  bool text = false;        // left-aligned: a name or a word
};

struct TextTable {
  std::vector<TextColumn> columns;
  std::size_t count = 0;
  // Row r (from 0): one cell per column.
  std::function<void(std::size_t r, std::vector<std::string>& cells)> row;
  std::vector<std::vector<std::string>> footer;  // below a rule of its own (totals)
};

// A column, the text of its cell in row r and of its footer cell.
struct TextField {
  TextColumn column;
  std::function<std::string(std::size_t r)> cell;
  std::string total;
};

// The table of count rows of these columns, with a footer of their totals
// where any has one.
TextTable FieldTable(std::vector<TextField> fields, std::size_t count);

// Appends the headings, a rule of dashes under each column, the rows and the
// footer; every line begins with two blanks, ends with LF and has no blank
// at its end.
void AppendTable(const TextTable& table, std::string& out);

// A table of these few rows, given whole.
TextTable RowsTable(std::vector<TextColumn> columns, std::vector<std::vector<std::string>> rows);

// x with `decimals` decimals, whatever the locale; "NaN", "Inf", "-Inf"
// where not finite, and no "-" before a value that rounds to zero.
std::string Fixed(double x, int decimals);

// x in exponent form with three significant digits ("3.15e-10").
std::string Scientific(double x);

// The characters of UTF-8 text (its bytes but continuation bytes).
std::size_t TextWidth(std::string_view text);

// A name as the report shows it: valid UTF-8, each control character a blank
// so that no name breaks or shifts a line.
std::string ShownName(std::string_view bytes);

}  // namespace tevo::gridreport
