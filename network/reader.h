// The .PRN reader: the input file's text read as words, numbers and line ends,
// and ReadNetwork, which fills the network tables from it row by row and
// enters each link into Ybus as soon as its row is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "network/input_location.h"
#include "network/large_network.h"
#include "network/network.h"
#include "platform/console.h"

namespace tevo {

// The bytes of the input file, with its name as the messages show it. The
// file ends at its physical end or at the first Ctrl-Z; CR LF, CR and LF each
// end one line.
class InputText {
 public:
  explicit InputText(std::string bytes, std::string name = {});

  // Inline, as the reader calls these for every character.
  bool AtEnd() const { return pos_ >= end_; }  // end of the file (physical end or Ctrl-Z)
  bool AtLineEnd() const {                     // a line end or the end of the file
    return AtEnd() || bytes_[pos_] == '\r' || bytes_[pos_] == '\n';
  }
  char Peek() const { return bytes_[pos_]; }  // the current character (not at the end)
  void Advance() {                             // past the current character
    if (!AtEnd()) ++pos_;
  }
  void SkipLine();         // discards the rest of the line and its line end

  // The items of a row, counted from 1 after each SkipLine: BeginItem marks
  // the start of the next item at the present position, EndItem its end.
  void BeginItem(ItemName name);
  void EndItem();
  const ItemSpot& LastItem() const { return last_; }

  const std::string& Name() const { return name_; }
  // The line of the byte at pos, counting the line ends before it; 0 at the
  // end of the file.
  int LineOf(std::size_t pos) const;
  // "CASE1.PRN line 7": where the item is.
  std::string Place(const ItemSpot& spot) const;
  // The bytes read for the item.
  std::string_view Text(const ItemSpot& spot) const;
  // The location line of a message about the item.
  std::string Locate(const ItemSpot& spot) const;

 private:
  std::string bytes_;
  std::string name_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // index of the first Ctrl-Z, or the size
  int itemsInRow_ = 0;
  ItemSpot last_;
  // The line found last and where its count stopped: warnings come in file
  // order, so each goes on from the one before instead of from the start.
  mutable std::size_t countedTo_ = 0;
  mutable int lineAtCount_ = 1;
};

// Replaces a-z by A-Z; no other character changes.
void UpperCase(std::string& s);

// A word of the current line: spaces skipped, then up to 255 characters up to
// the next space (consumed) or the line end (not consumed). name says what
// the item is, for messages about it.
std::string ReadWord(InputText& in, ItemName name = {});

// The characters of a number in the table that are converted; the rest of
// its run is consumed and lost.
inline constexpr std::size_t MaxNumberText = 64;

// The value of a number's whole text under the table's number grammar
// (sign, digits and point, an exponent within -63..63 in decimal or after
// "$" in hexadecimal), or nothing when the text is not such a number.
std::optional<double> NumberValue(std::string_view text);

// A number, which may cross line ends; 0 at the end of the file. A malformed
// number shows "Error reading a number. Check input data file....IO Error #106"
// through CheckIo, then the item's location line, and ends the run (RunStop
// with the message already shown).
double ReadNumber(InputText& in, Console& console, ItemName name = {});

// Reads the whole case into net (starting values, bus order, Ybus); clears the
// screen as its last action. Every input error ends the run inside it.
// The fixed tables take at most MaxBus buses and MaxLink links; the large
// tables are sized from the counts (at most MaxLargeCount each, and what the
// process may take of memory), and their Ybus is built after the link rows.
void ReadNetwork(Network& net, InputText& in, Console& console);
void ReadNetwork(LargeNetwork& net, InputText& in, Console& console);

}  // namespace tevo
