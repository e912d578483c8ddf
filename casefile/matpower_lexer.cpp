#include "casefile/matpower_lexer.h"

#include "casefile/case_file_bytes.h"
#include "casefile/case_file_error.h"
#include "casefile/matrix_number.h"

namespace tevo::casefile {

namespace {

using bytes::ClassOf;
using bytes::IsBlank;
using bytes::IsLineEnd;
using bytes::IsMark;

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
      if (k == bytes::Other || (k == bytes::Dot && !IsContinuation(text_, pos_))) {
        ++pos_;
      } else {
        break;
      }
    }
    return {TokenKind::Word, text_.substr(start, pos_ - start), line_};
  }
}

void Lexer::AppendPlainNumbers(std::vector<double>& values) {
  pos_ += ReadPlainNumbers(text_.substr(pos_), values);
}

std::size_t Lexer::BytesBefore(char c) const {
  const std::size_t at = text_.find(c, pos_);
  return (at == std::string_view::npos ? text_.size() : at) - pos_;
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

}  // namespace tevo::casefile
