/*
 * Cuts a statement's words into pieces, then evaluates those pieces in one pass over a shared
 * cursor, pos_. SplitPieces has to run first. The reader then goes down through Sum, Term, Unary,
 * Power and Primary, where each level hands the next one to Chain or Signed as its operand, and
 * parentheses lead from Primary back to Sum. Results come back up as a number or a row-by-row
 * block, which Combine merges. blockTable_ holds the table whose whole columns are allowed at that
 * moment, and depth_ bounds the recursion. A refusal throws, so no partial value is returned.
 */
#include "casefile/case_expression.h"

#include <cmath>
#include <limits>
#include <optional>

#include "casefile/case_file_error.h"
#include "casefile/matrix_number.h"
#include "casefile/source_checks.h"

namespace tevo::casefile {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

// After a point, these make it part of an element-wise operator (or a
// transpose), not of a number.
bool IsOperatorAfterPoint(char c) { return c == '*' || c == '/' || c == '^' || c == '\''; }

// A name, with its fields: "mpc.baseMVA".
std::size_t NameEnd(std::string_view w, std::size_t i) {
  for (;;) {
    while (i < w.size() && IsNameChar(w[i])) ++i;
    // A point belongs to the name only when a letter follows, so "mpc.bus" is one name while
    // "a.*b" ends at "a" and leaves ".*" for the operator.
    if (i + 1 < w.size() && w[i] == '.' && IsLetter(w[i + 1])) {
      ++i;
      continue;
    }
    return i;
  }
}

// Digits, a point and digits, an exponent with its sign and digits.
std::size_t NumberEnd(std::string_view w, std::size_t i) {
  while (i < w.size() && IsDigit(w[i])) ++i;
  // In "2.*x" the point is left to the operator; in "2.5" and in a closing "2." it is part of the
  // number.
  if (i < w.size() && w[i] == '.' && !(i + 1 < w.size() && IsOperatorAfterPoint(w[i + 1]))) {
    ++i;
    while (i < w.size() && IsDigit(w[i])) ++i;
  }
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E' || w[i] == 'd' || w[i] == 'D')) {
    // k looks ahead and i moves only once an exponent digit is found. "2e" therefore ends after
    // the 2, and SplitWord refuses the word for the "e" left over.
    std::size_t k = i + 1;
    if (k < w.size() && (w[k] == '+' || w[k] == '-')) ++k;
    if (k < w.size() && IsDigit(w[k])) {
      while (k < w.size() && IsDigit(w[k])) ++k;
      i = k;
    }
  }
  return i;
}

// Each round appends one piece and moves i by at least one character, so the loop ends. "2.*x"
// gives 2, ".*" and x.
void SplitWord(const Token& token, const std::string& source, std::vector<Piece>& pieces) {
  const std::string_view w = token.text;
  std::size_t i = 0;
  while (i < w.size()) {
    Piece p;
    p.line = token.line;
    const char c = w[i];
    std::size_t end = i + 1;
    if (IsLetter(c)) {
      end = NameEnd(w, i);
      p.kind = Piece::Kind::Name;
    } else if (IsDigit(c) || (c == '.' && i + 1 < w.size() && IsDigit(w[i + 1]))) {
      end = NumberEnd(w, i);
      // A number must not run into a letter, digit, underscore or second point: "2x" and "1.2.3"
      // are refused. A point that opens an operator, as in "2.*x", is the exception.
      if (end < w.size() && (IsNameChar(w[end]) || w[end] == '.') &&
          !(w[end] == '.' && end + 1 < w.size() && IsOperatorAfterPoint(w[end + 1]))) {
        Refuse(source, token.line, std::string("\"").append(w) + "\" is neither a number nor a name.");
      }
      p.kind = Piece::Kind::Number;
      // Dereferenced at once, so MatrixNumber has to accept every spelling NumberEnd delimits, "d"
      // exponents and a closing point included.
      p.number = *MatrixNumber(w.substr(i, end - i));
    } else {
      // Any other character becomes an operator piece without a check here; one the grammar does
      // not know fits no level of the reader.
      if (c == '.' && i + 1 < w.size() && IsOperatorAfterPoint(w[i + 1])) end = i + 2;
      p.kind = Piece::Kind::Operator;
    }
    p.text = std::string(w.substr(i, end - i));
    pieces.push_back(std::move(p));
    i = end;
  }
}

struct Function {
  const char* name;
  double (*apply)(double);
};

// The lambdas pick the double overload and convert to plain function pointers. The refusal in
// NameValue spells out the same names, so a new entry has to be added there too.
const Function Functions[] = {
    {"sin", [](double x) { return std::sin(x); }},   {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},   {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }}, {"atan", [](double x) { return std::atan(x); }},
    {"sqrt", [](double x) { return std::sqrt(x); }}, {"abs", [](double x) { return std::fabs(x); }},
};

// The pointer leads into the static table, so the caller never frees it; null means the name is no
// function.
const Function* FindFunction(const std::string& name) {
  for (const Function& f : Functions) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

std::optional<double> Constant(const std::string& name) {
  if (name == "pi") return 3.141592653589793;
  if (name == "Inf" || name == "inf") return std::numeric_limits<double>::infinity();
  if (name == "NaN" || name == "nan") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

// rows stays 0 although data holds one element: that is how the rest of the reader tells a number
// from a block.
Value Scalar(double x) { return {0, 0, {x}}; }

std::string ColumnsText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " column" : " columns");
}

// Parentheses, signs and functions nest this deep at most: far beyond any
// real file, and short of the stack's end.
constexpr int MaxDepth = 200;

}  // namespace

// Each piece owns a copy of its text. End adds no piece, so the reader knows the end by running
// out of pieces, whereas a LineEnd stays visible to it.
std::vector<Piece> SplitPieces(const std::vector<Token>& tokens, const std::string& source) {
  std::vector<Piece> pieces;
  for (const Token& t : tokens) {
    switch (t.kind) {
      case TokenKind::Word:
        SplitWord(t, source, pieces);
        break;
      case TokenKind::Text:
        pieces.push_back({Piece::Kind::Text, std::string(t.text), 0, t.line});
        break;
      case TokenKind::Mark:
        pieces.push_back({Piece::Kind::Mark, std::string(t.text), 0, t.line});
        break;
      case TokenKind::LineEnd:
        pieces.push_back({Piece::Kind::LineEnd, "", 0, t.line});
        break;
      case TokenKind::End:
        break;
    }
  }
  return pieces;
}

std::string TableOf(const std::string& name) {
  if (name == "mpc.bus" || name == "mpc.gen" || name == "mpc.branch") return name.substr(4);
  return "";
}

// The idx_ names are reserved here but are not in Functions, so an expression that calls one is
// refused in NameValue.
bool IsFunctionName(const std::string& name) {
  return FindFunction(name) != nullptr || name == "idx_bus" || name == "idx_brch" ||
         name == "idx_gen" || name == "idx_cost";
}

const Piece* ExpressionReader::Peek(std::size_t ahead) const {
  return pos_ + ahead < pieces_.size() ? &pieces_[pos_ + ahead] : nullptr;
}

// Past the end this is false, so callers can test for a mark without checking AtEnd first.
bool ExpressionReader::PeekMark(std::size_t ahead, const char* mark) const {
  const Piece* p = Peek(ahead);
  return p != nullptr && p->kind == Piece::Kind::Mark && p->text == mark;
}

// Past the end the last piece's line stands in. With no pieces the result is 0, which Refuse shows
// as a message about the whole source.
int ExpressionReader::Line() const {
  if (pieces_.empty()) return 0;
  return pieces_[pos_ < pieces_.size() ? pos_ : pieces_.size() - 1].line;
}

// The reference is into pieces_, so it stays good while the cursor moves on; callers keep it to
// name the line in later messages.
const Piece& ExpressionReader::Take() {
  if (AtEnd()) Refuse(source_, Line(), "this statement ends where a value or a bracket is expected.");
  return pieces_[pos_++];
}

// Expression stops at the first piece it cannot use, so a caller that wants the statement fully
// consumed has to call this afterwards.
void ExpressionReader::ExpectEnd() const {
  if (!AtEnd()) Unexpected(pieces_[pos_]);
}

void ExpressionReader::Unexpected(const Piece& piece) const {
  const std::string shown = piece.kind == Piece::Kind::LineEnd ? "a line end"
                            : piece.kind == Piece::Kind::Text  ? "the text '" + piece.text + "'"
                                                               : "\"" + piece.text + "\"";
  Refuse(source_, piece.line, "unexpected " + shown + " in this statement.");
}

// blockTable_ is set here and not put back, which is why Index saves it around its own calls to
// Number.
Value ExpressionReader::Expression(const std::string& blockTable) {
  blockTable_ = blockTable;
  return Sum();
}

namespace {

bool IsOperator(const Piece* p, const char* text) {
  return p != nullptr && p->kind == Piece::Kind::Operator && p->text == text;
}

// a op b element by element, a number standing for every element. The
// matrix forms of * / ^ are read where MATLAB's give the same: a number
// times columns, columns divided by a number.
Value Combine(const Value& a, const Value& b, const Piece& op, const std::string& source) {
  // Testing rows is enough because Index refuses a live table without rows, so a block cannot pass
  // for a number.
  const bool blocks = a.rows != 0 || b.rows != 0;
  const std::string& o = op.text;
  const bool matrixForm = o == "*" || o == "/" || o == "^";
  // 2 * columns and columns / 2 pass; 2 / columns, columns * columns and any "^" with columns are
  // refused.
  if (blocks && matrixForm && !(o == "*" && (a.rows == 0 || b.rows == 0)) &&
      !(o == "/" && b.rows == 0)) {
    Refuse(source, op.line,
           "\"" + o + "\" on whole columns is a matrix operation; write \"." + o +
               "\" for element by element.");
  }
  // Only the widths need comparing: TableValue admits blocks of a single table per expression, so
  // their row counts agree.
  if (a.rows != 0 && b.rows != 0 && a.columns != b.columns) {
    Refuse(source, op.line,
           "the two sides of \"" + o + "\" hold " + ColumnsText(a.columns) + " and " +
               std::to_string(b.columns) + ".");
  }
  // The copy gives the result its shape: that of a block if either side is one, else one number.
  // Every element is then overwritten from a and b.
  Value out = a.rows != 0 ? a : b;
  const bool power = o == "^" || o == ".^";
  for (std::size_t k = 0; k < out.data.size(); ++k) {
    const double x = a.rows != 0 ? a.data[k] : a.data[0];
    const double y = b.rows != 0 ? b.data[k] : b.data[0];
    double z = 0;
    if (o == "+") z = x + y;
    else if (o == "-") z = x - y;
    else if (o == "*" || o == ".*") z = x * y;
    else if (o == "/" || o == "./") z = x / y;
    else z = std::pow(x, y);
    // (-8)^0.5 is refused, while a NaN that was already in an operand passes through.
    if (power && std::isnan(z) && !std::isnan(x) && !std::isnan(y)) {
      Refuse(source, op.line,
             ShowNumber(x) + " to the power " + ShowNumber(y) + " has no real value.");
    }
    out.data[k] = z;
  }
  return out;
}

Value Negated(Value v) {
  for (double& x : v.data) x = -x;
  return v;
}

// Counts a level of nesting for as long as it lives.
struct Nesting {
  Nesting(int& depth, const std::string& source, int line) : depth_(depth) {
    // The count goes up before the test, so level 200 is still accepted and level 201 is refused.
    if (++depth_ > MaxDepth) {
      Refuse(source, line, "this expression nests more than " + std::to_string(MaxDepth) + " levels deep.");
    }
  }
  ~Nesting() { --depth_; }
  // A copy would lower the shared count a second time for a single increase.
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  int& depth_;
};

}  // namespace

// first, then each operator of ops with its next operand, from the left.
Value ExpressionReader::Chain(Value first, std::initializer_list<const char*> ops, Operand operand) {
  // Only the operators of the calling level match; any other piece ends the chain and is left for
  // the level above. 10-4-3 gives 6, then 3.
  const auto atOperator = [&] {
    for (const char* op : ops) {
      if (IsOperator(Peek(), op)) return true;
    }
    return false;
  };
  Value v = std::move(first);
  while (atOperator()) {
    const Piece& op = Take();
    const Value w = (this->*operand)();
    // In skipped code a table yields a placeholder 0 instead of its block, so shapes and powers
    // cannot be judged. The operand is still read for its form, and v stays as it was.
    if (scope_.live) v = Combine(v, w, op, source_);
  }
  return v;
}

// Signs before operand, each read as one more level.
Value ExpressionReader::Signed(Operand operand) {
  // Each sign recurses, so "--2" negates twice and gives 2, and a long run of signs meets MaxDepth
  // instead of using up the stack.
  if (IsOperator(Peek(), "-") || IsOperator(Peek(), "+")) {
    const Nesting nesting(depth_, source_, Line());
    const bool minus = Take().text == "-";
    Value v = Signed(operand);
    return minus ? Negated(std::move(v)) : v;
  }
  return (this->*operand)();
}

// Parentheses and function arguments come back through here, so counting the level here covers
// both. In 2+3*4 the second Term returns 12 and the sum is 14.
Value ExpressionReader::Sum() {
  const Nesting nesting(depth_, source_, Line());
  return Chain(Term(), {"+", "-"}, &ExpressionReader::Term);
}

Value ExpressionReader::Term() {
  return Chain(Unary(), {"*", "/", ".*", "./"}, &ExpressionReader::Unary);
}

// A sign binds less tightly than a power: -2^2 is -4.
Value ExpressionReader::Unary() { return Signed(&ExpressionReader::Power); }

// Powers are taken from the left (2^3^2 is 64); an exponent may carry a
// sign (2^-1).
Value ExpressionReader::Power() {
  return Chain(Primary(), {"^", ".^"}, &ExpressionReader::PowerOperand);
}

// The operand is a Primary and not a Power, which keeps powers going from the left after a sign:
// 2^-1^2 is (2^-1)^2, or 0.25.
Value ExpressionReader::PowerOperand() { return Signed(&ExpressionReader::Primary); }

// The ")" that closes open.
void ExpressionReader::Close(const Piece& open) {
  // When the pieces run out, the line of the "(" is blamed; otherwise it is the piece that stands
  // in the way.
  if (!PeekMark(0, ")")) {
    if (AtEnd()) Refuse(source_, open.line, "the \"(\" opened here is not closed.");
    Unexpected(*Peek());
  }
  Take();
}

Value ExpressionReader::Primary() {
  const Piece& p = Take();
  if (p.kind == Piece::Kind::Number) return Scalar(p.number);
  if (p.kind == Piece::Kind::Name) return NameValue(p);
  if (p.kind == Piece::Kind::Mark && p.text == "(") {
    // Sum leaves blockTable_ alone, so whole columns stay allowed inside parentheses where they
    // were allowed outside.
    Value v = Sum();
    Close(p);
    return v;
  }
  Unexpected(p);
}

Value ExpressionReader::NameValue(const Piece& name) {
  const std::string& n = name.text;
  // Function and table names count as such only before a "(". Without one, "sin" is looked up like
  // any other name.
  if (PeekMark(0, "(")) {
    if (const Function* f = FindFunction(n)) {
      const Piece& open = Take();
      Value v = Sum();
      Close(open);
      // The argument may be a placeholder in skipped code, so testing it against the function's
      // domain would mean nothing.
      if (!scope_.live) return v;
      for (double& x : v.data) {
        const double y = f->apply(x);
        // sqrt(-1) is refused here; a NaN argument is passed on.
        if (std::isnan(y) && !std::isnan(x)) {
          Refuse(source_, name.line, n + "(" + ShowNumber(x) + ") has no real value.");
        }
        x = y;
      }
      return v;
    }
    const std::string table = TableOf(n);
    if (!table.empty()) return TableValue(table);
    Refuse(source_, name.line,
           "\"" + n + "(\" is neither an element or columns of mpc.bus, mpc.gen or mpc.branch "
           "nor one of the functions sin, cos, tan, asin, acos, atan, sqrt, abs.");
  }
  if (n == "mpc.baseMVA") {
    if (!scope_.live) return Scalar(0);
    if (!scope_.tables.baseMva) Refuse(source_, name.line, "mpc.baseMVA is used before it is assigned.");
    return Scalar(*scope_.tables.baseMva);
  }
  // This also catches "mpc.bus" without an index. It stands before the test for skipped code, so
  // such a use is refused there as well.
  if (n == "mpc" || n.starts_with("mpc.")) {
    Refuse(source_, name.line,
           n + " is not a number; of mpc an expression uses mpc.baseMVA, single elements "
               "mpc.bus(ROW, COLUMN) and whole columns mpc.bus(:, COLUMNS).");
  }
  if (!scope_.live) return Scalar(0);
  // Assigned names come before the constants, so a file that sets its own pi gets its own value.
  if (const auto found = scope_.names.find(n); found != scope_.names.end()) {
    return Scalar(found->second);
  }
  if (const std::optional<double> constant = Constant(n)) return Scalar(*constant);
  Refuse(source_, name.line, "the name " + n + " is not assigned before this statement.");
}

Value ExpressionReader::TableValue(const std::string& table) {
  const int line = Line();
  const TableIndex index = Index(table);
  // Index has restored blockTable_ by now, so this compares with the table the caller allowed.
  // Single elements of other tables pass, and skipped code is held to the same rule.
  if (index.wholeColumns && table != blockTable_) {
    Refuse(source_, line,
           blockTable_.empty()
               ? "whole columns of mpc." + table + " are used only in an assignment to columns "
                     "of mpc." + table + "; here one number is needed."
               : "columns of mpc." + table + " are used in an assignment to columns of mpc." +
                     blockTable_ + "; the right side uses columns of the same table only.");
  }
  if (!scope_.live) return Scalar(0);
  // at() finds the table, since Index has refused a missing one whenever the scope is live.
  const Matrix& m = scope_.tables.matrices.at(table);
  if (!index.wholeColumns) return Scalar(m.At(index.row, index.columns.front()));
  Value v;
  v.rows = m.Rows();
  v.columns = index.columns.size();
  v.data.reserve(v.rows * v.columns);
  // Columns come out in the order they were listed, so "[4 3]" gives column 4 before column 3 in
  // each row.
  for (std::size_t r = 0; r < m.Rows(); ++r) {
    for (const std::size_t c : index.columns) v.data.push_back(m.At(r, c));
  }
  return v;
}

std::size_t ExpressionReader::WholeNumber(double value, std::size_t limit, const std::string& what,
                                          int line) const {
  // Written as a negation so that NaN, which fails every comparison, is refused too. Infinity
  // passes this test and is stopped by the limit below, before the cast. An accepted 3 returns 2.
  if (!(value >= 1 && value == std::floor(value))) {
    Refuse(source_, line, what + " is " + ShowNumber(value) + "; an index is a whole number from 1.");
  }
  if (value > static_cast<double>(limit)) {
    Refuse(source_, line, what + " is " + ShowNumber(value) + ", beyond the " +
                              std::to_string(limit) + " there are.");
  }
  return static_cast<std::size_t>(value) - 1;
}

// Expects the "(" to be at hand. The whole index is read for its form first, and the table is
// looked up only afterwards and only when live.
TableIndex ExpressionReader::Index(const std::string& table) {
  const Piece& open = Take();  // "("
  const int line = open.line;
  // Number sets blockTable_ to empty. Without the restore below, "mpc.bus(:, 3)" would be refused
  // by TableValue even where bus columns are allowed.
  const std::string saved = blockTable_;
  TableIndex index;
  std::optional<double> row;
  // ":" is no mark to the lexer, so it arrives as an operator piece.
  if (IsOperator(Peek(), ":")) {
    Take();
    index.wholeColumns = true;
  } else {
    row = Number();
  }
  if (!PeekMark(0, ",")) {
    Refuse(source_, line,
           "mpc." + table + " is indexed as mpc." + table + "(ROW, COLUMN) or mpc." + table +
               "(:, COLUMNS) only.");
  }
  Take();
  std::vector<double> columns;
  if (PeekMark(0, "[")) {
    // A list of names and numbers, as "[BR_R BR_X]" or "[PD, QD]".
    Take();
    while (!PeekMark(0, "]")) {
      const Piece& p = Take();
      // Commas are optional here: "[PD, QD]" and "[PD QD]" read alike.
      if (p.kind == Piece::Kind::Mark && p.text == ",") continue;
      if (p.kind != Piece::Kind::Number && p.kind != Piece::Kind::Name) {
        Refuse(source_, p.line, "a list of columns holds names and numbers only, not \"" + p.text + "\".");
      }
      // Steps back so that Primary takes the same piece again and resolves the name or number.
      pos_--;
      columns.push_back(Primary().data[0]);
    }
    Take();
    if (!index.wholeColumns) {
      Refuse(source_, line,
             "one element of mpc." + table + " is mpc." + table + "(ROW, COLUMN), with one column.");
    }
  } else {
    columns.push_back(Number());
  }
  Close(open);
  blockTable_ = saved;
  // In skipped code columns is left empty; TableValue returns before it would use it.
  if (!scope_.live) return index;
  const auto found = scope_.tables.matrices.find(table);
  if (found == scope_.tables.matrices.end()) {
    Refuse(source_, line, "mpc." + table + " is used before it is assigned.");
  }
  const Matrix& m = found->second;
  if (m.Rows() == 0) Refuse(source_, line, "mpc." + table + " has no rows to index.");
  for (const double c : columns) {
    // Whole numbers past the table's width get this clearer message, such as column 14 of 13;
    // fractions, NaN and values below 1 are left to WholeNumber.
    if (c >= 1 && c == std::floor(c) && c > static_cast<double>(m.columns)) {
      Refuse(source_, line,
             "mpc." + table + " has no column " + ShowNumber(c) + ": its rows have " +
                 std::to_string(m.columns) + " numbers.");
    }
    index.columns.push_back(WholeNumber(c, m.columns, "the column", line));
  }
  if (row) index.row = WholeNumber(*row, m.Rows(), "the row of mpc." + table, line);
  return index;
}

}  // namespace tevo::casefile
