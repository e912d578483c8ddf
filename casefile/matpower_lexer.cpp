#include "casefile/matpower_lexer.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "casefile/case_file_error.h"

namespace tevo::casefile {

namespace {

// What each byte is to the lexer, looked up once per byte: the word loop
// runs over every byte of the file's matrices.
enum CharClass : unsigned char { Other = 0, Mark = 1, Blank = 2, LineEnd = 4, Dot = 8 };

constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> classes{};
  for (const char c : std::string_view("[]{}()=,;'\"%")) classes[static_cast<unsigned char>(c)] = Mark;
  for (const char c : std::string_view(" \t\f\v")) classes[static_cast<unsigned char>(c)] = Blank;
  classes['\n'] = classes['\r'] = LineEnd;
  classes['.'] = Dot;
  return classes;
}
constexpr std::array<unsigned char, 256> Classes = MakeClasses();

unsigned char ClassOf(char c) { return Classes[static_cast<unsigned char>(c)]; }
bool IsMark(char c) { return ClassOf(c) == Mark; }
bool IsBlank(char c) { return ClassOf(c) == Blank; }
bool IsLineEnd(char c) { return ClassOf(c) == LineEnd; }

// "..." at the front of text.
bool IsContinuation(std::string_view text, std::size_t at) {
  return text[at] == '.' && at + 2 < text.size() && text[at + 1] == '.' && text[at + 2] == '.';
}

}  // namespace

Token Lexer::Next() {
  for (;;) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return {TokenKind::End, {}, line_};
    const char c = text_[pos_];
    if (IsLineEnd(c)) {
      const int line = line_;
      EndLine();
      return {TokenKind::LineEnd, {}, line};
    }
    if (c == '%') {
      SkipComment();
      continue;
    }
    if (IsContinuation(text_, pos_)) {
      // A continuation: the rest of the line is a comment, and the line
      // end does not end anything.
      while (pos_ < text_.size() && !IsLineEnd(text_[pos_])) ++pos_;
      if (pos_ < text_.size()) EndLine();
      continue;
    }
    if (c == '"' || (c == '\'' && QuoteStartsText())) return ReadText(c);
    if (IsMark(c)) {
      return {TokenKind::Mark, text_.substr(pos_++, 1), line_};
    }
    const std::size_t start = pos_;
    // A word ends at a blank, a line end, a mark or "...".
    while (pos_ < text_.size()) {
      const unsigned char k = ClassOf(text_[pos_]);
      if (k == Other || (k == Dot && !IsContinuation(text_, pos_))) {
        ++pos_;
      } else {
        break;
      }
    }
    return {TokenKind::Word, text_.substr(start, pos_ - start), line_};
  }
}

int Lexer::LastLine() const {
  const bool endsWithLineEnd = text_.empty() || IsLineEnd(text_.back());
  return endsWithLineEnd ? line_ - 1 : line_;
}

void Lexer::EndLine() {
  if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
  lineStart_ = pos_;
}

// The trimmed text of the line that starts at from.
std::string_view Lexer::TrimmedLine(std::size_t from) const {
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
void Lexer::SkipComment() {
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
bool Lexer::QuoteStartsText() const {
  if (pos_ == lineStart_) return true;
  const char before = text_[pos_ - 1];
  return IsBlank(before) || before == '=' || before == '[' || before == '{' ||
         before == '(' || before == ',' || before == ';';
}

// A text is a view of the file between its quotes; only one that holds a
// doubled quote is copied, with each pair made one.
Token Lexer::ReadText(char quote) {
  const int line = line_;
  const std::size_t start = ++pos_;
  bool doubled = false;
  for (;;) {
    if (pos_ >= text_.size() || IsLineEnd(text_[pos_])) {
      Refuse(source_, line, "the text in quotes that starts here is not closed on its line.");
    }
    if (text_[pos_] == quote) {
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
        doubled = true;
        pos_ += 2;
        continue;
      }
      const std::string_view inside = text_.substr(start, pos_++ - start);
      return {TokenKind::Text, doubled ? Unquoted(inside, quote) : inside, line};
    }
    ++pos_;
  }
}

std::string_view Lexer::Unquoted(std::string_view inside, char quote) {
  std::string& value = unquotedTexts_.emplace_back();
  for (std::size_t k = 0; k < inside.size(); ++k) {
    value.push_back(inside[k]);
    if (inside[k] == quote) ++k;  // the pair's second quote
  }
  return value;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of a number as one whole number, as far as 19 digits go (the
// most that a 64-bit integer always holds).
struct Digits {
  std::uint64_t value = 0;
  int count = 0;
  bool tooMany = false;

  void Take(char digit) {
    if (count == 19) {
      tooMany = true;
      return;
    }
    value = value * 10 + static_cast<unsigned>(digit - '0');
    ++count;
  }
};

// The powers of ten that a double holds exactly (5^22 is below 2^53).
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactPower = 22;
constexpr std::uint64_t MaxExactMantissa = std::uint64_t{1} << 53;

// The fast path below needs each operation rounded once, to double.
static_assert(FLT_EVAL_METHOD == 0);

// A number the fast path does not take: from_chars reads it in place; a D
// exponent, or a value beyond the doubles, goes through strtod, so that it
// still reads (as an infinity, or as zero or a subnormal) and is judged by
// its use.
double ReadRarely(std::string_view body) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc() && end == body.data() + body.size()) return value;
  std::string plain(body);
  for (char& c : plain) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  return std::strtod(plain.c_str(), nullptr);
}

// Digits with an optional point (or a point and digits), then an optional
// exponent (e, E, d or D): the form is checked in the same pass that
// gathers the digits, and no separate pass reads them again.
std::optional<double> UnsignedNumber(std::string_view body) {
  const char* at = body.data();
  const char* const end = at + body.size();
  Digits digits;
  int power = 0;  // of ten, of the last digit
  for (; at != end && IsDigit(*at); ++at) digits.Take(*at);
  if (at != end && *at == '.') {
    for (++at; at != end && IsDigit(*at); ++at, --power) digits.Take(*at);
  }
  if (digits.count == 0) return std::nullopt;
  if (at != end && (*at == 'e' || *at == 'E' || *at == 'd' || *at == 'D')) {
    ++at;
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-')) ++at;
    if (at == end || !IsDigit(*at)) return std::nullopt;
    int exponent = 0;
    // Capped: beyond it the value is an infinity or zero all the same.
    for (; at != end && IsDigit(*at); ++at) exponent = std::min(exponent * 10 + (*at - '0'), 100000);
    power += negative ? -exponent : exponent;
  }
  if (at != end) return std::nullopt;
  // Clinger's fast path: a whole number up to 2^53 and a power of ten up to
  // 10^22 are both exact doubles, so one multiplication or division rounds
  // once, to the double nearest the number, which is what from_chars gives.
  if (!digits.tooMany && digits.value <= MaxExactMantissa && power >= -MaxExactPower &&
      power <= MaxExactPower) {
    const double whole = static_cast<double>(digits.value);
    return power < 0 ? whole / ExactPowersOfTen[-power] : whole * ExactPowersOfTen[power];
  }
  return ReadRarely(body);
}

}  // namespace

std::optional<double> MatrixNumber(std::string_view word) {
  bool negative = false;
  std::string_view body = word;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  std::optional<double> value;
  if (body == "Inf" || body == "inf") {
    value = std::numeric_limits<double>::infinity();
  } else if (body == "NaN" || body == "nan") {
    return std::numeric_limits<double>::quiet_NaN();
  } else {
    value = UnsignedNumber(body);
  }
  if (value && negative) *value = -*value;
  return value;
}

}  // namespace tevo::casefile
