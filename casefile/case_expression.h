// The expressions of a case file's statements: numbers, names, pi, Inf,
// mpc.baseMVA, single elements mpc.bus(ROW, COLUMN), whole columns
// mpc.bus(:, COLUMNS), + - * / ^ with the element-wise .* ./ .^, unary
// signs, parentheses and sin cos tan asin acos atan sqrt abs. A statement's
// tokens are split into pieces first (the word "Vbase^2/Sbase" holds five),
// then read by recursive descent with the usual precedence. The value is
// computed as it is read; in code that an "if" skips it is only read.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "casefile/case_tables.h"
#include "casefile/matpower_lexer.h"

namespace tevo::casefile {

struct Piece {
  enum class Kind { Number, Name, Operator, Mark, Text, LineEnd };
  Kind kind = Kind::Mark;
  std::string text;
  double number = 0;
  int line = 0;
};

// The pieces of a statement's tokens; a word that is neither numbers, names
// nor operators is refused.
std::vector<Piece> SplitPieces(const std::vector<Token>& tokens, const std::string& source);

// A number, or a block of whole columns of one table (rows × columns).
struct Value {
  std::size_t rows = 0;  // 0 for a number, held in data[0]
  std::size_t columns = 0;
  std::vector<double> data;  // row by row
};

// What an expression may read. When not live nothing is looked up or
// computed: the statement is only checked for its form.
struct Scope {
  const std::map<std::string, double>& names;
  const CaseTables& tables;
  bool live = true;
};

// An index after a table's name: "(ROW, COLUMN)" or "(:, COLUMNS)", the
// columns 0-based and each within the table (when live).
struct TableIndex {
  bool wholeColumns = false;
  std::size_t row = 0;
  std::vector<std::size_t> columns;
};

class ExpressionReader {
 public:
  ExpressionReader(const std::vector<Piece>& pieces, const std::string& source, const Scope& scope)
      : pieces_(pieces), source_(source), scope_(scope) {}

  bool AtEnd() const { return pos_ >= pieces_.size(); }
  // The piece `ahead` places on, or null past the end.
  const Piece* Peek(std::size_t ahead = 0) const;
  bool PeekMark(std::size_t ahead, const char* mark) const;
  const Piece& Take();
  void ExpectEnd() const;

  // An expression that may use whole columns of blockTable ("bus", "gen",
  // "branch"; empty for none).
  Value Expression(const std::string& blockTable);
  // An expression that is one number.
  double Number() { return Expression("").data[0]; }
  // The index after the name of table ("bus", ...), from its "(" on.
  TableIndex Index(const std::string& table);

  // The line of the piece at hand (or of the last one).
  int Line() const;

 private:
  using Operand = Value (ExpressionReader::*)();
  Value Chain(Value first, std::initializer_list<const char*> ops, Operand operand);
  Value Signed(Operand operand);
  Value Sum();
  Value Term();
  Value Unary();
  Value Power();
  Value PowerOperand();
  Value Primary();
  void Close(const Piece& open);
  Value NameValue(const Piece& name);
  Value TableValue(const std::string& table);
  std::size_t WholeNumber(double value, std::size_t limit, const std::string& what, int line) const;
  [[noreturn]] void Unexpected(const Piece& piece) const;

  const std::vector<Piece>& pieces_;
  std::size_t pos_ = 0;
  const std::string& source_;
  const Scope& scope_;
  std::string blockTable_;
  int depth_ = 0;
};

// "mpc.bus" → "bus" for the three tables a statement may change by
// columns; empty for any other name.
std::string TableOf(const std::string& name);

// The names the reader keeps for its functions (sin, ..., idx_bus, ...).
bool IsFunctionName(const std::string& name);

}  // namespace tevo::casefile
