#include "casefile/matpower_lexer.h"

#include <cstdlib>
#include <limits>

#include "casefile/case_file_error.h"

namespace tevo::casefile {

namespace {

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

}  // namespace

Token Lexer::Next() {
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

Token Lexer::ReadText(char quote) {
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

}  // namespace tevo::casefile
