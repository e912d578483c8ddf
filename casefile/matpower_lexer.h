// The tokens of a version-2 case file: words (numbers, names such as
// mpc.bus, keywords, and operators written without blanks, as in Vbase^2),
// texts in quotes, marks (brackets, separators, "=" and a transposing
// quote) and line ends. Comments, "%{ ... %}" blocks and "..." continuations
// are taken out here.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tevo::casefile {

enum class TokenKind { Word, Text, Mark, LineEnd, End };

struct Token {
  TokenKind kind = TokenKind::End;
  // A view of the file's own bytes, so that no token copies or allocates
  // (only a text with doubled quotes is the lexer's copy); empty for line
  // ends and the end. Valid while the lexer lives.
  std::string_view text;
  int line = 0;

  bool IsMark(char mark) const { return kind == TokenKind::Mark && text[0] == mark; }
};

class Lexer {
 public:
  Lexer(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  Token Next();

  // Reads on from where Next left off the plain numbers that follow, into
  // values (see ReadPlainNumbers), for Next to read on after them. Nearly
  // all of a matrix's text is read here, without a token per number.
  void AppendPlainNumbers(std::vector<double>& values);
  // The line Next left off on, which AppendPlainNumbers does not leave.
  int Line() const { return line_; }
  // Where in the text Next left off, and how far on from there c is (the
  // rest of the text when it is not there).
  std::size_t Offset() const { return pos_; }
  std::size_t BytesBefore(char c) const;

  // The line the text ends on, a last line end opening none; known once
  // Next has given End (the lines are counted as they are read).
  int LastLine() const;

 private:
  void EndLine();
  std::string_view TrimmedLine(std::size_t from) const;
  void SkipComment();
  bool QuoteStartsText() const;
  Token ReadText(char quote);
  std::string_view Unquoted(std::string_view inside, char quote);

  std::string_view text_;
  const std::string& source_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  // The texts whose doubled quotes were made single; a deque keeps each in
  // place, under its tokens' views, as more are added.
  std::deque<std::string> unquotedTexts_;
};

}  // namespace tevo::casefile
