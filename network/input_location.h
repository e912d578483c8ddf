// Where in the input file an item was read, and the text that messages and
// warnings use to point at it: «  CASE1.PRN line 12, item 3 (P of bus 7): "0,5"».
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tevo {

// What an item is, for messages: text and, when number is not 0, the number
// after it ({"P of bus", 7} is "P of bus 7"). The text is a literal.
struct ItemName {
  std::string_view text;
  int number = 0;
};

// An item as it was read: its bytes in the input, its place in its row and
// its name. An item that found the end of the file has no bytes.
struct ItemSpot {
  std::size_t begin = 0;
  std::size_t end = 0;
  int item = 0;  // 1 for the first item of a row
  ItemName name;
  bool atEnd = false;
};

inline constexpr std::size_t MaxQuotedText = 40;

std::string NameText(const ItemName& name);

// bytes cut at limit, then every byte outside the printable ASCII range
// written as \xNN, so no control byte reaches the terminal.
std::string VisibleText(std::string_view bytes, std::size_t limit = MaxQuotedText);

// "CASE1.PRN line 12", or "CASE1.PRN at the end of the file" (line 0); the
// file name shown visibly.
std::string PlaceText(std::string_view file, int line);

// The location line of an error: two blanks, the place, the item and the text
// read, quoted (nothing is quoted at the end of the file).
std::string LocationLine(std::string_view file, int line, const ItemSpot& spot,
                         std::string_view text);

}  // namespace tevo
