#include "casefile/matpower_reader.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "casefile/case_file_error.h"
#include "casefile/source_checks.h"
#include "casefile/source_lines.h"

namespace tevo::casefile {

namespace {

// Tokens of the file. Words are runs of anything but blanks, brackets,
// separators, "=", quotes and "%": numbers, names such as mpc.bus, keywords.
enum class TokenKind { Word, Text, Mark, LineEnd, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  int line = 0;
};

bool IsMark(char c) {
  switch (c) {
    case '[': case ']': case '{': case '}': case '(': case ')':
    case '=': case ',': case ';': case '\'': case '"': case '%':
      return true;
    default:
      return false;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

class Lexer {
 public:
  Lexer(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  Token Next() {
    for (;;) {
      while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
      if (pos_ >= text_.size()) return {TokenKind::End, "", line_};
      const char c = text_[pos_];
      if (IsLineEnd(c)) {
        const int line = line_;
        EndLine();
        return {TokenKind::LineEnd, "", line};
      }
      if (c == '%') {
        SkipComment();
        continue;
      }
      if (text_.substr(pos_, 3) == "...") {
        // A continuation: the rest of the line is a comment, and the line
        // end does not end anything.
        while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
        if (pos_ < text_.size()) EndLine();
        continue;
      }
      if (c == '"' || (c == '\'' && QuoteStartsText())) return ReadText(c);
      if (IsMark(c)) {
        ++pos_;
        return {TokenKind::Mark, std::string(1, c), line_};
      }
      const std::size_t start = pos_;
      while (pos_ < text_.size() && !IsBlank(text_[pos_]) && !IsLineEnd(text_[pos_]) &&
             !IsMark(text_[pos_]) && text_.substr(pos_, 3) != "...") {
        ++pos_;
      }
      return {TokenKind::Word, std::string(text_.substr(start, pos_ - start)), line_};
    }
  }

 private:
  void EndLine() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    lineStart_ = pos_;
  }

  // The trimmed text of the line that starts at from.
  std::string_view TrimmedLine(std::size_t from) const {
    std::size_t end = from;
    while (end < text_.size() && !IsLineEnd(text_[end])) ++end;
    std::size_t first = from;
    while (first < end && IsBlank(text_[first])) ++first;
    std::size_t last = end;
    while (last > first && IsBlank(text_[last - 1])) --last;
    return text_.substr(first, last - first);
  }

  // "%" to the end of the line; a line that is only "%{" opens a block
  // comment that a line of only "%}" closes.
  void SkipComment() {
    const bool alone = TrimmedLine(lineStart_) == "%{";
    while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
    if (!alone) return;
    const int opened = line_;
    while (pos_ < text_.size()) {
      EndLine();
      if (TrimmedLine(lineStart_) == "%}") {
        while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
        return;
      }
      while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
    }
    Refuse(source_, opened, "the block comment opened here is not closed by a line \"%}\".");
  }

  // A quote starts a text unless it follows a name, a number or a closing
  // bracket directly (then it transposes).
  bool QuoteStartsText() const {
    if (pos_ == lineStart_) return true;
    const char before = text_[pos_ - 1];
    return IsBlank(before) || before == '=' || before == '[' || before == '{' ||
           before == '(' || before == ',' || before == ';';
  }

  Token ReadText(char quote) {
    const int line = line_;
    std::string value;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size() || IsLineEnd(text_[pos_])) {
        Refuse(source_, line, "the text in quotes that starts here is not closed on its line.");
      }
      if (text_[pos_] == quote) {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
          value.push_back(quote);
          pos_ += 2;
          continue;
        }
        ++pos_;
        return {TokenKind::Text, value, line};
      }
      value.push_back(text_[pos_++]);
    }
  }

  std::string_view text_;
  const std::string& source_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
};

// A number as a matrix element: an optional sign, digits with an optional
// point (or a point and digits), an optional exponent (e, E, d or D), or
// Inf and NaN.
std::optional<double> MatrixNumber(std::string_view word) {
  std::string text(word);
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string body = text.substr(i);
  if (body == "Inf" || body == "inf") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (body == "NaN" || body == "nan") return std::numeric_limits<double>::quiet_NaN();
  std::size_t digits = 0;
  std::size_t j = 0;
  while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++digits;
  if (j < body.size() && body[j] == '.') {
    ++j;
    while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::string plain = body.substr(0, j);
  if (j < body.size() && (body[j] == 'e' || body[j] == 'E' || body[j] == 'd' || body[j] == 'D')) {
    std::size_t k = j + 1;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    const std::size_t expDigits = k;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k;
    if (k == expDigits) return std::nullopt;
    // Appended in two steps: "e" + substr() makes GCC 12 at -O3 warn of an
    // overlapping copy that cannot happen (-Wrestrict).
    plain += 'e';
    plain.append(body, j + 1, k - j - 1);
    j = k;
  }
  if (j != body.size()) return std::nullopt;
  // strtod, not from_chars, so that a value beyond the doubles still reads
  // (as an infinity, or as zero or a subnormal) and is judged by its use.
  const double value = std::strtod(plain.c_str(), nullptr);
  return negative ? -value : value;
}

struct MatrixRow {
  int line = 0;
  std::vector<double> values;
};

struct Matrix {
  int line = 0;  // where its assignment is
  std::vector<MatrixRow> rows;
};

struct NameCell {
  int line = 0;
  std::vector<std::pair<int, std::string>> names;
};

class CaseParser {
 public:
  CaseParser(std::string_view text, const std::string& source)
      : lexer_(text, source), source_(source), lastLine_(static_cast<int>(SplitLines(text).size())) {
    Advance();
  }

  SourceCase Parse() {
    while (token_.kind != TokenKind::End) Statement();
    return Assemble();
  }

 private:
  void Advance() { token_ = lexer_.Next(); }
  bool IsMarkToken(const char* mark) const {
    return token_.kind == TokenKind::Mark && token_.text == mark;
  }

  void Statement() {
    if (token_.kind == TokenKind::LineEnd || IsMarkToken(";") || IsMarkToken(",")) {
      Advance();
      return;
    }
    if (token_.kind == TokenKind::Word && token_.text == "function") {
      SkipStatement();
      return;
    }
    if (token_.kind == TokenKind::Word && (token_.text == "mpc" || token_.text.starts_with("mpc."))) {
      const Token target = token_;
      Advance();
      const std::string field = target.text == "mpc" ? "" : target.text.substr(4);
      const bool read = field == "baseMVA" || field == "version" || field == "bus" ||
                        field == "gen" || field == "branch" || field == "bus_name";
      const std::string root = field.substr(0, field.find('.'));
      const bool readRoot = root == "baseMVA" || root == "version" || root == "bus" ||
                            root == "gen" || root == "branch" || root == "bus_name" || field.empty();
      if (IsMarkToken("=") && read) {
        Advance();
        Value(field, target.line);
        return;
      }
      if (readRoot) {
        Refuse(source_, target.line,
               "this statement changes " + (field.empty() ? std::string("mpc") : "mpc." + field) +
                   " by code; only plain assignments of numbers are read.");
      }
      SkipStatement();
      return;
    }
    SkipStatement();
  }

  // Everything up to the end of the statement, brackets spanning lines.
  void SkipStatement() {
    std::vector<std::pair<char, int>> open;
    for (;;) {
      if (token_.kind == TokenKind::End) {
        if (!open.empty()) {
          Refuse(source_, open.back().second,
                 std::string("the file ends before the \"") + open.back().first +
                     "\" opened here is closed.");
        }
        return;
      }
      if (open.empty() && (token_.kind == TokenKind::LineEnd || IsMarkToken(";") || IsMarkToken(","))) {
        Advance();
        return;
      }
      if (token_.kind == TokenKind::Mark) {
        const char c = token_.text[0];
        if (c == '[' || c == '{' || c == '(') open.emplace_back(c, token_.line);
        if ((c == ']' || c == '}' || c == ')') && !open.empty()) open.pop_back();
      }
      Advance();
    }
  }

  void Value(const std::string& field, int line) {
    if (field == "baseMVA") {
      baseMva_ = ScalarNumber(field, line);
      baseLine_ = line;
    } else if (field == "version") {
      const Token value = token_;
      if (value.kind != TokenKind::Text && value.kind != TokenKind::Word) {
        Refuse(source_, line, "mpc.version must be a text such as '2'.");
      }
      Advance();
      if (value.text != "2") {
        Refuse(source_, line,
               "case-file format version " + value.text + " is not supported; only version 2 is read.");
      }
    } else if (field == "bus_name") {
      names_ = ReadNames(line);
    } else {
      matrices_[field] = ReadMatrix(field, line);
    }
    EndOfStatement(field);
  }

  void EndOfStatement(const std::string& field) {
    if (token_.kind == TokenKind::End || token_.kind == TokenKind::LineEnd || IsMarkToken(";") ||
        IsMarkToken(",")) {
      return;
    }
    Refuse(source_, token_.line,
           "unexpected \"" + token_.text + "\" after the value of mpc." + field + ".");
  }

  double ScalarNumber(const std::string& field, int line) {
    if (token_.kind != TokenKind::Word) {
      Refuse(source_, line, "mpc." + field + " must be a number.");
    }
    const std::optional<double> value = MatrixNumber(token_.text);
    if (!value) {
      Refuse(source_, token_.line,
             "mpc." + field + " is \"" + token_.text + "\", which is not a number.");
    }
    Advance();
    return *value;
  }

  Matrix ReadMatrix(const std::string& field, int line) {
    if (!IsMarkToken("[")) {
      Refuse(source_, line, "mpc." + field + " must be a matrix of numbers in [ ].");
    }
    Matrix matrix;
    matrix.line = line;
    MatrixRow row;
    Advance();
    for (;;) {
      if (token_.kind == TokenKind::End) {
        Refuse(source_, line,
               "the file ends before the matrix mpc." + field + " opened here is closed by \"]\".");
      }
      if (token_.kind == TokenKind::Word) {
        const std::optional<double> value = MatrixNumber(token_.text);
        if (!value) {
          Refuse(source_, token_.line,
                 "mpc." + field + " holds \"" + token_.text + "\", which is not a number.");
        }
        if (row.values.empty()) row.line = token_.line;
        row.values.push_back(*value);
      } else if (IsMarkToken(",")) {
        // separates elements, like a blank
      } else if (token_.kind == TokenKind::LineEnd || IsMarkToken(";") || IsMarkToken("]")) {
        if (!row.values.empty()) {
          if (!matrix.rows.empty() && row.values.size() != matrix.rows.front().values.size()) {
            Refuse(source_, row.line,
                   "this row of mpc." + field + " has " + std::to_string(row.values.size()) +
                       " numbers, its first row (line " + std::to_string(matrix.rows.front().line) +
                       ") " + std::to_string(matrix.rows.front().values.size()) +
                       "; every row of a matrix has the same length.");
          }
          matrix.rows.push_back(std::move(row));
          row = MatrixRow{};
        }
        if (IsMarkToken("]")) {
          Advance();
          return matrix;
        }
      } else {
        Refuse(source_, token_.line,
               "mpc." + field + " holds \"" + token_.text + "\", which is not a number.");
      }
      Advance();
    }
  }

  NameCell ReadNames(int line) {
    if (!IsMarkToken("{")) {
      Refuse(source_, line, "mpc.bus_name must be a cell of texts in { }.");
    }
    NameCell cell;
    cell.line = line;
    Advance();
    for (;;) {
      if (token_.kind == TokenKind::End) {
        Refuse(source_, line, "the file ends before mpc.bus_name, opened here, is closed by \"}\".");
      }
      if (token_.kind == TokenKind::Text) {
        cell.names.emplace_back(token_.line, token_.text);
      } else if (IsMarkToken("}")) {
        Advance();
        return cell;
      } else if (!(token_.kind == TokenKind::LineEnd || IsMarkToken(";") || IsMarkToken(","))) {
        Refuse(source_, token_.line,
               "mpc.bus_name holds \"" + token_.text + "\", which is not a text in quotes.");
      }
      Advance();
    }
  }

  const Matrix& Required(const std::string& field) const {
    const auto found = matrices_.find(field);
    if (found == matrices_.end()) {
      Refuse(source_, lastLine_,
             "the file ends without mpc." + field +
                 "; a case file needs mpc.baseMVA, mpc.bus, mpc.gen and mpc.branch.");
    }
    return found->second;
  }

  void RequireColumns(const Matrix& matrix, const std::string& field, std::size_t columns,
                      const char* names) const {
    if (!matrix.rows.empty() && matrix.rows.front().values.size() < columns) {
      Refuse(source_, matrix.rows.front().line,
             "this row of mpc." + field + " has " +
                 std::to_string(matrix.rows.front().values.size()) + " numbers; a " + field +
                 " row needs at least " + std::to_string(columns) + " (" + names + ").");
    }
  }

  SourceCase Assemble() const {
    if (!baseMva_) {
      Refuse(source_, lastLine_,
             "the file ends without mpc.baseMVA; a case file needs mpc.baseMVA, mpc.bus, "
             "mpc.gen and mpc.branch.");
    }
    const Matrix& bus = Required("bus");
    const Matrix& gen = Required("gen");
    const Matrix& branch = Required("branch");
    RequireColumns(bus, "bus", 13, "bus_i, type, Pd, Qd, Gs, Bs, area, Vm, Va, baseKV, zone, Vmax, Vmin");
    RequireColumns(gen, "gen", 10, "bus, Pg, Qg, Qmax, Qmin, Vg, mBase, status, Pmax, Pmin");
    RequireColumns(branch, "branch", 11, "fbus, tbus, r, x, b, rateA, rateB, rateC, ratio, angle, status");

    SourceCase c;
    c.source = source_;
    c.format = SourceFormat::Matpower;
    c.lastLine = lastLine_;
    c.baseMva = CheckBase(source_, baseLine_, *baseMva_);
    const ValueCheck check{source_};
    for (const MatrixRow& row : bus.rows) {
      const auto& v = row.values;
      SourceBus b;
      b.line = row.line;
      b.number = check.BusNumber(row.line, "bus_i", v[0]);
      b.type = check.BusType(row.line, v[1]);
      b.pd = check.Finite(row.line, "Pd", v[2]);
      b.qd = check.Finite(row.line, "Qd", v[3]);
      b.gs = check.Finite(row.line, "Gs", v[4]);
      b.bs = check.Finite(row.line, "Bs", v[5]);
      b.vm = check.Finite(row.line, "Vm", v[7]);
      b.va = check.Finite(row.line, "Va", v[8]);
      b.baseKv = check.Finite(row.line, "baseKV", v[9]);
      b.vmax = check.NotNaN(row.line, "Vmax", v[11]);
      b.vmin = check.NotNaN(row.line, "Vmin", v[12]);
      c.buses.push_back(b);
    }
    if (names_) {
      if (names_->names.size() != c.buses.size()) {
        Refuse(source_, names_->line,
               "mpc.bus_name has " + std::to_string(names_->names.size()) + " names for " +
                   std::to_string(c.buses.size()) + " rows of mpc.bus.");
      }
      for (std::size_t k = 0; k < c.buses.size(); ++k) c.buses[k].name = names_->names[k].second;
    }
    int genRow = 0;
    for (const MatrixRow& row : gen.rows) {
      const auto& v = row.values;
      SourceGenerator g;
      g.line = row.line;
      g.row = ++genRow;
      g.bus = check.BusNumber(row.line, "bus", v[0]);
      g.pg = check.Finite(row.line, "Pg", v[1]);
      g.qg = check.Finite(row.line, "Qg", v[2]);
      g.qmax = check.NotNaN(row.line, "Qmax", v[3]);
      g.qmin = check.NotNaN(row.line, "Qmin", v[4]);
      g.vg = check.Finite(row.line, "Vg", v[5]);
      g.mbase = check.NotNaN(row.line, "mBase", v[6]);
      g.pmax = check.NotNaN(row.line, "Pmax", v[8]);
      g.pmin = check.NotNaN(row.line, "Pmin", v[9]);
      g.inService = check.NotNaN(row.line, "status", v[7]) > 0;
      c.generators.push_back(g);
    }
    int branchRow = 0;
    for (const MatrixRow& row : branch.rows) {
      const auto& v = row.values;
      SourceBranch br;
      br.line = row.line;
      br.row = ++branchRow;
      br.from = check.BusNumber(row.line, "fbus", v[0]);
      br.to = check.BusNumber(row.line, "tbus", v[1]);
      br.r = check.Finite(row.line, "r", v[2]);
      br.x = check.Finite(row.line, "x", v[3]);
      br.b = check.Finite(row.line, "b", v[4]);
      br.rateA = check.NotNaN(row.line, "rateA", v[5]);
      br.rateB = check.NotNaN(row.line, "rateB", v[6]);
      br.rateC = check.NotNaN(row.line, "rateC", v[7]);
      br.ratio = check.Finite(row.line, "ratio", v[8]);
      br.angle = check.Finite(row.line, "angle", v[9]);
      br.inService = check.NotNaN(row.line, "status", v[10]) > 0;
      c.branches.push_back(br);
    }
    CheckReferences(c);
    return c;
  }

  Lexer lexer_;
  const std::string& source_;
  Token token_;
  std::optional<double> baseMva_;
  int baseLine_ = 0;
  std::map<std::string, Matrix> matrices_;
  std::optional<NameCell> names_;
  int lastLine_;  // the line the file ends on
};

}  // namespace

SourceCase ReadMatpowerCase(std::string_view text, const std::string& source) {
  return CaseParser(text, source).Parse();
}

}  // namespace tevo::casefile
