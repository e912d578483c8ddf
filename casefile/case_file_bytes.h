// What each byte of a version-2 case file is to its reader: a mark, a
// blank, a line end, a point or part of a word. Looked up in one table, once
// per byte, by the lexer and by the reader of a matrix's numbers, which
// between them go over every byte of a file.
#pragma once

#include <array>
#include <string_view>

namespace tevo::casefile::bytes {

enum Class : unsigned char { Other = 0, Mark = 1, Blank = 2, LineEnd = 4, Dot = 8 };

constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> classes{};
  for (const char c : std::string_view("[]{}()=,;'\"%")) classes[static_cast<unsigned char>(c)] = Mark;
  for (const char c : std::string_view(" \t\f\v")) classes[static_cast<unsigned char>(c)] = Blank;
  classes['\n'] = classes['\r'] = LineEnd;
  classes['.'] = Dot;
  return classes;
}
inline constexpr std::array<unsigned char, 256> Classes = MakeClasses();

inline unsigned char ClassOf(char c) { return Classes[static_cast<unsigned char>(c)]; }
inline bool IsMark(char c) { return ClassOf(c) == Mark; }
inline bool IsBlank(char c) { return ClassOf(c) == Blank; }
inline bool IsLineEnd(char c) { return ClassOf(c) == LineEnd; }
// A word ends before a blank, a line end or a mark; it also ends at "...",
// which only the lexer reads.
inline bool EndsAWord(char c) { return (ClassOf(c) & (Mark | Blank | LineEnd)) != 0; }

}  // namespace tevo::casefile::bytes
