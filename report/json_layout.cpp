#include "report/json_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "report/shortest_number.h"

namespace tevo {

namespace {

bool IsContainer(const Json& value) { return value.is_object() || value.is_array(); }

// A container of plain values goes on one line; one that holds containers
// puts each member on a line of its own.
bool HoldsContainers(const Json& value) {
  for (const auto& member : value) {
    if (IsContainer(member)) return true;
  }
  return false;
}

// Appended piece by piece: g++ 12 at -O3 takes "literal" + string for an
// overlapping copy (a false -Wrestrict warning).
void NewLine(int indent, std::string& out) {
  out += '\n';
  out.append(static_cast<std::size_t>(2 * indent), ' ');
}

// The library writes the document's structure and its texts (escaped, UTF-8
// checked); the reals are written here, as the shortest text that reads back
// to the same double, and null when not finite.
void AppendReal(double x, std::string& out) {
  if (std::isfinite(x)) {
    AppendShortestNumber(x, out);
  } else {
    out += "null";
  }
}

void Write(const Json& value, int depth, std::string& out) {
  if (value.is_number_float()) {
    AppendReal(value.get<double>(), out);
    return;
  }
  if (!IsContainer(value)) {
    out += value.dump();
    return;
  }
  const bool object = value.is_object();
  const bool multiline = HoldsContainers(value);
  out += object ? '{' : '[';
  bool first = true;
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (!first) out += ',';
    if (multiline) {
      NewLine(depth + 1, out);
    } else if (!first) {
      out += ' ';
    }
    first = false;
    if (object) {
      out += Json(member.key()).dump();
      out += ": ";
    }
    Write(*member, depth + 1, out);
  }
  if (multiline && !value.empty()) NewLine(depth, out);
  out += object ? '}' : ']';
}

// A cell as Write writes the same value, appended to out; the numbers go
// straight from to_chars into out, as a large case's tables hold tens of
// thousands of them.
struct CellJson {
  std::string& out;
  void operator()(std::monostate) const { out += "null"; }
  void operator()(long long i) const {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, i).ptr);
  }
  void operator()(const std::string& text) const {
    // Printable ASCII but quotes and backslashes is written as it is, as the
    // library would; anything else goes through the library.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
      return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (!plain) {
      out += Json(text).dump();
      return;
    }
    out += '"';
    out += text;
    out += '"';
  }
  void operator()(double x) const { AppendReal(x, out); }
};

// An array of one object per row, its members in the order of the keys,
// laid out as Write lays out such an array; each row is made, written and
// dropped in turn, without an object of the library's per row.
void WriteRows(const ResultTable& table, int depth, std::string& out) {
  if (table.count == 0) {
    out += "[]";
    return;
  }
  std::vector<std::string> keys;  // each quoted, with its colon
  for (const char* key : table.keys) keys.push_back(Json(key).dump() + ": ");
  out += '[';
  std::vector<ResultCell> cells;
  for (std::size_t r = 0; r < table.count; ++r) {
    if (r > 0) out += ',';
    NewLine(depth + 1, out);
    table.row(r, cells);
    out += '{';
    for (std::size_t c = 0; c < keys.size(); ++c) {
      if (c > 0) out += ", ";
      out += keys[c];
      std::visit(CellJson{out}, cells[c]);
    }
    out += '}';
  }
  NewLine(depth, out);
  out += ']';
}

}  // namespace

void JsonDocument::Key(std::string_view key) {
  if (out_.size() > 1) out_ += ',';
  NewLine(1, out_);
  out_ += Json(key).dump();
  out_ += ": ";
}

void JsonDocument::Member(std::string_view key, const Json& value) {
  Key(key);
  Write(value, 1, out_);
}

void JsonDocument::Rows(std::string_view key, const ResultTable& table) {
  Key(key);
  WriteRows(table, 1, out_);
}

std::string JsonDocument::Finish() {
  NewLine(0, out_);
  out_ += "}\n";
  return std::move(out_);
}

}  // namespace tevo
