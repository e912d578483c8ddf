#include "casefile/matpower_reader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "casefile/case_expression.h"
#include "casefile/case_file_error.h"
#include "casefile/case_tables.h"
#include "casefile/column_numbers.h"
#include "casefile/matpower_lexer.h"
#include "casefile/matrix_number.h"
#include "casefile/source_lines.h"

namespace tevo::casefile {

namespace {

bool IsSeparator(const Token& t) {
  return t.kind == TokenKind::LineEnd || t.IsMark(';') || t.IsMark(',');
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
    return false;
  }
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return true;
}

// Words that open, branch or leave a block of code: none but "if ... end"
// is read, and each of the others would make the file's statements run
// otherwise than in their order.
bool IsControlWord(std::string_view w) {
  static const char* const words[] = {
      "for", "parfor", "while", "do", "until", "switch", "case", "otherwise", "try", "catch",
      "else", "elseif", "break", "continue", "return", "unwind_protect", "unwind_protect_cleanup",
      "end_unwind_protect", "end_try_catch", "endif", "endfor", "endparfor", "endwhile",
      "endswitch", "endfunction", "spmd", "endspmd", "global", "persistent", "classdef"};
  for (const char* word : words) {
    if (w == word) return true;
  }
  return false;
}

// Calls that run code given as a text, or assign into another workspace.
bool IsEvalWord(std::string_view w) {
  return w == "eval" || w == "evalc" || w == "evalin" || w == "feval" || w == "assignin";
}

// The fields read; each other field of mpc may only hold plain values.
bool IsReadField(const std::string& root) {
  return root == "baseMVA" || root == "version" || root == "bus" || root == "gen" ||
         root == "branch" || root == "bus_name";
}

const char* const StatementsRead =
    "this statement is not read; after its tables a case file may hold only "
    "\"[NAMES] = idx_bus\" (or idx_brch, idx_gen, idx_cost), \"NAME = expression\", "
    "\"mpc.baseMVA = expression\", column assignments \"mpc.bus(:, COLUMNS) = expression\" "
    "and \"if NAME ... end\".";

struct IfBlock {
  int line = 0;
  bool live = true;  // its statements run
};

class CaseParser {
 public:
  CaseParser(std::string_view text, const std::string& source)
      : lexer_(text, source), source_(source) {
    Advance();
  }

  SourceCase Parse() {
    while (token_.kind != TokenKind::End) Statement();
    if (!ifs_.empty()) {
      Refuse(source_, ifs_.back().line, "the file ends before the \"if\" opened here is closed by \"end\".");
    }
    return AssembleCase(tables_, source_, lexer_.LastLine());
  }

 private:
  void Advance() {
    if (ahead_.empty()) {
      token_ = lexer_.Next();
    } else {
      token_ = std::move(ahead_.front());
      ahead_.pop_front();
    }
  }
  // The token `k` places after the current one.
  const Token& PeekToken(std::size_t k) {
    while (ahead_.size() < k) ahead_.push_back(lexer_.Next());
    return ahead_[k - 1];
  }
  bool Live() const { return ifs_.empty() || ifs_.back().live; }

  void Statement() {
    if (IsSeparator(token_)) {
      Advance();
      return;
    }
    const bool first = !begun_;
    begun_ = true;
    if (token_.kind == TokenKind::Word) {
      const std::string word(token_.text);
      const int line = token_.line;
      if (word == "function") return FunctionStatement(first);
      if (functionEnded_) {
        Refuse(source_, line, "this statement follows the \"end\" of the file's function; nothing after it is read.");
      }
      if (word == "end") return EndStatement();
      if (word == "if") return IfStatement();
      if (IsControlWord(word)) {
        Refuse(source_, line,
               "\"" + word + "\" is not read; of the statements that change the order in which "
               "a file runs only \"if NAME ... end\" is.");
      }
      if (IsEvalWord(word)) Refuse(source_, line, word + "(...) runs code that is not read.");
      if (word.starts_with("mpc.") && LiteralAssignment(word.substr(4), line)) return;
    }
    CodeStatement(CollectStatement());
  }

  // The tokens up to the end of the statement, brackets spanning lines; the
  // separator that ends it is passed. A statement the reader evaluates is
  // short: one beyond MaxStatementTokens is refused once its end is found,
  // and its tokens are not held meanwhile.
  std::vector<Token> CollectStatement() {
    static constexpr std::size_t MaxStatementTokens = 10000;
    const int line = token_.line;
    std::vector<Token> tokens;
    bool over = false;
    std::vector<std::pair<char, int>> open;
    for (;;) {
      const bool end = token_.kind == TokenKind::End;
      if (end && !open.empty()) RefuseUnclosed(open.back());
      if (end || (open.empty() && IsSeparator(token_))) {
        if (over) Refuse(source_, line, StatementsRead);
        if (!end) Advance();
        return tokens;
      }
      if (token_.kind == TokenKind::Mark) {
        const char c = token_.text[0];
        if (c == '[' || c == '{' || c == '(') Open(open, c);
        if ((c == ']' || c == '}' || c == ')') && !open.empty()) open.pop_back();
      }
      over = over || tokens.size() == MaxStatementTokens;
      if (!over) tokens.push_back(std::move(token_));
      Advance();
    }
  }

  // "function mpc = NAME" as the file's first statement opens the case's
  // function; any other function is code that is not read.
  void FunctionStatement(bool first) {
    const int line = token_.line;
    const std::vector<Token> t = CollectStatement();
    const auto mark = [&](std::size_t k, char m) {
      return k < t.size() && t[k].IsMark(m);
    };
    const bool leading = t.size() >= 4 && t[1].kind == TokenKind::Word && t[1].text == "mpc" &&
                         mark(2, '=') && t[3].kind == TokenKind::Word && IsPlainName(t[3].text) &&
                         (t.size() == 4 || (t.size() == 6 && mark(4, '(') && mark(5, ')')));
    if (first && leading) {
      inFunction_ = true;
      return;
    }
    Refuse(source_, line,
           first ? "this function is not read as a case file's, which starts \"function mpc = NAME\"."
                 : "a function defined here is not read; only the file's leading \"function mpc = NAME\" is.");
  }

  void EndStatement() {
    const int line = token_.line;
    Advance();
    if (token_.kind != TokenKind::End && !IsSeparator(token_)) Refuse(source_, line, StatementsRead);
    if (!ifs_.empty()) {
      ifs_.pop_back();
    } else if (inFunction_) {
      functionEnded_ = true;
    } else {
      Refuse(source_, line, "this \"end\" closes no \"if\".");
    }
  }

  // "if CONDITION": the statements up to its "end" run when the condition,
  // one number, is not zero.
  void IfStatement() {
    const int line = token_.line;
    Advance();
    const std::vector<Token> tokens = CollectStatement();
    if (tokens.empty()) Refuse(source_, line, "this \"if\" has no condition.");
    const std::vector<Piece> pieces = SplitPieces(tokens, source_);
    const Scope scope{names_, tables_, Live()};
    ExpressionReader r(pieces, source_, scope);
    const double condition = r.Number();
    r.ExpectEnd();
    if (scope.live && std::isnan(condition)) Refuse(source_, line, "the condition of this \"if\" is NaN.");
    ifs_.push_back({line, scope.live && condition != 0});
  }

  // "mpc.FIELD = [ ... ]" and the like, read from the tokens as they come
  // (a table may hold millions of numbers). False when the statement is of
  // another form, for CodeStatement to read or refuse.
  bool LiteralAssignment(const std::string& field, int line) {
    if (!PeekToken(1).IsMark('=')) return false;
    const bool table = field == "bus" || field == "gen" || field == "branch";
    if (!table && field != "bus_name" && field != "version") {
      const std::string root = field.substr(0, field.find('.'));
      const Token& value = PeekToken(2);
      const bool plain = value.kind == TokenKind::Text ||
                         value.IsMark('[') || value.IsMark('{') ||
                         (value.kind == TokenKind::Word && MatrixNumber(value.text));
      if (IsReadField(root) || !plain) return false;
      SkipPlainValue(field, line);
      return true;
    }
    Advance();
    Advance();
    if (table) {
      Matrix matrix = ReadMatrix(field, line);
      if (Live()) tables_.matrices[field] = std::move(matrix);
    } else if (field == "bus_name") {
      NameCell names = ReadNames(line);
      if (Live()) tables_.names = std::move(names);
    } else {
      ReadVersion(line);
    }
    EndOfStatement(field);
    return true;
  }

  // A field the load flow does not use (mpc.gencost, mpc.areas, ...): its
  // value is passed over if it is plain numbers and texts, in brackets or
  // not, and is code otherwise.
  void SkipPlainValue(const std::string& field, int line) {
    Advance();
    Advance();
    std::vector<std::pair<char, int>> open;
    for (;;) {
      if (token_.kind == TokenKind::End) {
        if (!open.empty()) RefuseUnclosed(open.back());
        return;
      }
      if (open.empty() && IsSeparator(token_)) return;
      const bool mark = token_.kind == TokenKind::Mark;
      const char c = mark ? token_.text[0] : ' ';
      if (mark && (c == '[' || c == '{')) {
        Open(open, c);
      } else if (mark && (c == ']' || c == '}') && !open.empty() && open.back().first == (c == ']' ? '[' : '{')) {
        open.pop_back();
      } else if (!(token_.kind == TokenKind::Text || (mark && (c == ',' || c == ';')) ||
                   token_.kind == TokenKind::LineEnd ||
                   (token_.kind == TokenKind::Word && MatrixNumber(token_.text)))) {
        RefuseByCode(field, line);
      }
      Advance();
    }
  }

  // A statement of code: index names, a name's number, the base, a table's
  // columns; everything else is refused.
  void CodeStatement(const std::vector<Token>& tokens) {
    const int line = tokens.front().line;
    const std::vector<Piece> pieces = SplitPieces(tokens, source_);
    const Scope scope{names_, tables_, Live()};
    ExpressionReader r(pieces, source_, scope);
    const Piece* first = r.Peek();
    if (first == nullptr) Refuse(source_, line, StatementsRead);
    if (first->kind == Piece::Kind::Mark && first->text == "[") return IndexNames(r, line);
    if (first->kind != Piece::Kind::Name) Refuse(source_, line, StatementsRead);
    const std::string name = first->text;
    if (name == "mpc" || name.starts_with("mpc.")) {
      const std::string table = TableOf(name);
      if (name == "mpc.baseMVA" && r.PeekMark(1, "=")) {
        r.Take();
        r.Take();
        const double base = r.Number();
        r.ExpectEnd();
        if (scope.live) {
          tables_.baseMva = base;
          tables_.baseLine = line;
        }
        return;
      }
      if (!table.empty() && r.PeekMark(1, "(")) return ColumnAssignment(r, table, line);
      RefuseByCode(name == "mpc" ? "" : name.substr(4), line);
    }
    if (!IsPlainName(name) || !r.PeekMark(1, "=")) Refuse(source_, line, StatementsRead);
    RequireAssignable(name, line);
    r.Take();
    r.Take();
    const double value = r.Number();
    r.ExpectEnd();
    if (scope.live) names_[name] = value;
  }

  void RequireAssignable(const std::string& name, int line) const {
    if (IsFunctionName(name)) {
      Refuse(source_, line, "the name " + name + " is kept for the function of that name; it is not assigned.");
    }
  }

  // "[PQ, PV, REF, ...] = idx_bus;": the names take the column numbers in
  // the function's order ("~" passes one over).
  void IndexNames(ExpressionReader& r, int line) {
    r.Take();
    std::vector<std::string> targets;
    while (!r.PeekMark(0, "]")) {
      const Piece& p = r.Take();
      if (p.kind == Piece::Kind::Mark && p.text == ",") continue;
      const bool skip = p.kind == Piece::Kind::Operator && p.text == "~";
      if (!skip && !(p.kind == Piece::Kind::Name && IsPlainName(p.text))) Refuse(source_, line, StatementsRead);
      if (!skip) RequireAssignable(p.text, line);
      targets.push_back(skip ? "" : p.text);
    }
    r.Take();
    const Piece* function = r.Peek(1);
    if (!r.PeekMark(0, "=") || function == nullptr || function->kind != Piece::Kind::Name ||
        IndexFunctionValues(function->text).empty()) {
      Refuse(source_, line, StatementsRead);
    }
    r.Take();
    r.Take();
    if (r.PeekMark(0, "(") && r.PeekMark(1, ")")) {
      r.Take();
      r.Take();
    }
    r.ExpectEnd();
    const std::span<const int> values = IndexFunctionValues(function->text);
    if (targets.size() > values.size()) {
      Refuse(source_, line,
             function->text + " gives " + std::to_string(values.size()) + " column numbers, not " +
                 std::to_string(targets.size()) + ".");
    }
    if (!Live()) return;
    for (std::size_t k = 0; k < targets.size(); ++k) {
      if (!targets[k].empty()) names_[targets[k]] = values[k];
    }
  }

  // "mpc.bus(:, COLUMNS) = expression": the right side one number, or as
  // many whole columns of the same table as are assigned.
  void ColumnAssignment(ExpressionReader& r, const std::string& table, int line) {
    r.Take();
    const TableIndex target = r.Index(table);
    if (!target.wholeColumns || !r.PeekMark(0, "=")) RefuseByCode(table, line);
    r.Take();
    const Value value = r.Expression(table);
    r.ExpectEnd();
    if (!Live()) return;
    if (value.rows != 0 && value.columns != target.columns.size()) {
      Refuse(source_, line,
             "the right side holds " + std::to_string(value.columns) +
                 (value.columns == 1 ? " column" : " columns") + " of mpc." + table +
                 " for the " + std::to_string(target.columns.size()) + " assigned.");
    }
    std::size_t k = 0;
    Matrix& matrix = tables_.matrices.at(table);
    for (std::size_t r = 0; r < matrix.Rows(); ++r) {
      for (const std::size_t c : target.columns) matrix.At(r, c) = value.data[value.rows != 0 ? k++ : 0];
    }
  }

  // Brackets nest this deep at most, so that a file of brackets does not
  // take its size many times over.
  void Open(std::vector<std::pair<char, int>>& open, char c) const {
    static constexpr std::size_t MaxBrackets = 1000;
    if (open.size() == MaxBrackets) {
      Refuse(source_, token_.line, "brackets nest more than " + std::to_string(MaxBrackets) + " deep here.");
    }
    open.emplace_back(c, token_.line);
  }

  [[noreturn]] void RefuseUnclosed(const std::pair<char, int>& open) const {
    Refuse(source_, open.second,
           std::string("the file ends before the \"") + open.first + "\" opened here is closed.");
  }

  [[noreturn]] void RefuseByCode(const std::string& field, int line) const {
    const std::string root = field.substr(0, field.find('.'));
    std::string how;
    if (field.empty()) {
      how = "only its fields are assigned.";
    } else if (root == "bus" || root == "gen" || root == "branch") {
      how = "mpc." + root + " is assigned as a matrix of numbers, or by whole columns as mpc." +
            root + "(:, COLUMNS) = expression.";
    } else if (root == "baseMVA") {
      how = "it is assigned as mpc.baseMVA = expression.";
    } else if (root == "version") {
      how = "it is assigned as a text such as '2'.";
    } else if (root == "bus_name") {
      how = "it is assigned as a cell of texts in { }.";
    } else {
      how = "a field the load flow does not use may hold only plain numbers and texts.";
    }
    Refuse(source_, line,
           "this statement changes " + (field.empty() ? std::string("mpc") : "mpc." + field) +
               " by code that is not read; " + how);
  }

  void ReadVersion(int line) {
    const Token value = token_;
    if (value.kind != TokenKind::Text && value.kind != TokenKind::Word) {
      Refuse(source_, line, "mpc.version must be a text such as '2'.");
    }
    Advance();
    if (Live() && value.text != "2") {
      Refuse(source_, line,
             "case-file format version " + std::string(value.text) +
                 " is not supported; only version 2 is read.");
    }
  }

  void EndOfStatement(const std::string& field) {
    if (token_.kind == TokenKind::End || IsSeparator(token_)) return;
    Refuse(source_, token_.line,
           "unexpected \"" + std::string(token_.text) + "\" after the value of mpc." + field + ".");
  }

  Matrix ReadMatrix(const std::string& field, int line) {
    if (!token_.IsMark('[')) {
      Refuse(source_, line, "mpc." + field + " must be a matrix of numbers in [ ].");
    }
    Matrix matrix;
    matrix.line = line;
    int rowLine = 0;  // where the row being read starts
    const std::size_t start = lexer_.Offset();
    AdvanceInMatrix(matrix, rowLine);
    for (;;) {
      if (token_.kind == TokenKind::End) {
        Refuse(source_, line,
               "the file ends before the matrix mpc." + field + " opened here is closed by \"]\".");
      }
      if (token_.kind == TokenKind::Word) {
        const std::optional<double> value = MatrixNumber(token_.text);
        if (!value) RefuseElement(field);
        if (NumbersInRow(matrix) == 0) rowLine = token_.line;
        matrix.values.push_back(*value);
      } else if (token_.IsMark(',')) {
        // separates elements, like a blank
      } else if (token_.kind == TokenKind::LineEnd || token_.IsMark(';') || token_.IsMark(']')) {
        if (NumbersInRow(matrix) != 0) {
          EndRow(matrix, field, rowLine);
          if (matrix.Rows() == 1 && !token_.IsMark(']')) {
            ReserveLikeFirstRow(matrix, lexer_.Offset() - start);
          }
        }
        if (token_.IsMark(']')) {
          Advance();
          return matrix;
        }
      } else {
        RefuseElement(field);
      }
      AdvanceInMatrix(matrix, rowLine);
    }
  }

  // To the next token that is not a plain number: those the lexer reads
  // straight into the matrix (where no token was read ahead of the one at
  // hand, as is the case in a matrix's assignment).
  void AdvanceInMatrix(Matrix& matrix, int& rowLine) {
    if (ahead_.empty()) {
      const bool rowBegun = NumbersInRow(matrix) != 0;
      const std::size_t before = matrix.values.size();
      lexer_.AppendPlainNumbers(matrix.values);
      if (!rowBegun && matrix.values.size() != before) rowLine = lexer_.Line();
    }
    Advance();
  }

  // Room for the rows that the matrix's text up to the next "]" holds if
  // they are as long as its first, so that the numbers are not copied over
  // and over as the vector grows. A number and its separator take two bytes
  // at least: the room is at most about a number for every two bytes.
  void ReserveLikeFirstRow(Matrix& matrix, std::size_t firstRowBytes) {
    const std::size_t rows = 1 + lexer_.BytesBefore(']') / std::max<std::size_t>(firstRowBytes, 1);
    matrix.values.reserve(rows * matrix.columns);
    matrix.rowLines.reserve(rows);
  }

  // The numbers of the row being read: those after the rows ended, which
  // all have the first row's length.
  static std::size_t NumbersInRow(const Matrix& matrix) {
    return matrix.values.size() - matrix.Rows() * matrix.columns;
  }

  void EndRow(Matrix& matrix, const std::string& field, int rowLine) const {
    const std::size_t numbers = NumbersInRow(matrix);
    if (matrix.Rows() == 0) {
      matrix.columns = numbers;
    } else if (numbers != matrix.columns) {
      Refuse(source_, rowLine,
             "this row of mpc." + field + " has " + std::to_string(numbers) +
                 " numbers, its first row (line " + std::to_string(matrix.rowLines.front()) + ") " +
                 std::to_string(matrix.columns) + "; every row of a matrix has the same length.");
    }
    matrix.rowLines.push_back(rowLine);
  }

  [[noreturn]] void RefuseElement(const std::string& field) const {
    Refuse(source_, token_.line,
           "mpc." + field + " holds \"" + std::string(token_.text) + "\", which is not a number.");
  }

  NameCell ReadNames(int line) {
    if (!token_.IsMark('{')) {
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
        cell.names.emplace_back(token_.line, std::string(token_.text));
      } else if (token_.IsMark('}')) {
        Advance();
        return cell;
      } else if (!IsSeparator(token_)) {
        Refuse(source_, token_.line,
               "mpc.bus_name holds \"" + std::string(token_.text) + "\", which is not a text in quotes.");
      }
      Advance();
    }
  }

  Lexer lexer_;
  const std::string& source_;
  Token token_;
  std::deque<Token> ahead_;
  CaseTables tables_;
  std::map<std::string, double> names_;
  std::vector<IfBlock> ifs_;
  bool begun_ = false;          // a statement was read
  bool inFunction_ = false;     // the file opened with "function mpc = NAME"
  bool functionEnded_ = false;  // ... and an "end" closed it
};

}  // namespace

SourceCase ReadMatpowerCase(std::string_view text, const std::string& source) {
  return CaseParser(WithoutByteOrderMark(text), source).Parse();
}

}  // namespace tevo::casefile
