// The .PRN reader: the input file's text read as words, numbers and line ends,
// and ReadNetwork, which fills the network tables from it row by row and
// enters each link into Ybus as soon as its row is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "network/network.h"
#include "platform/console.h"

namespace tevo {

// The bytes of the input file. The file ends at its physical end or at the
// first Ctrl-Z; CR LF, CR and LF each end one line.
class InputText {
 public:
  explicit InputText(std::string bytes);

  bool AtEnd() const;      // end of the file (physical end or Ctrl-Z)
  bool AtLineEnd() const;  // a line end or the end of the file
  char Peek() const;       // the current character (not at the end)
  void Advance();          // past the current character
  void SkipLine();         // discards the rest of the line and its line end

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // index of the first Ctrl-Z, or the size
};

// Replaces a-z by A-Z; no other character changes.
void UpperCase(std::string& s);

// A word of the current line: spaces skipped, then up to 255 characters up to
// the next space (consumed) or the line end (not consumed).
std::string ReadWord(InputText& in);

// A number, which may cross line ends; 0 at the end of the file. A malformed
// number shows "Error reading a number. Check input data file....IO Error #106"
// through CheckIo and ends the run (RunStop with the message already shown).
double ReadNumber(InputText& in, Console& console);

// Reads the whole case into net (starting values, bus order, Ybus); clears the
// screen as its last action. Every input error ends the run inside it.
void ReadNetwork(Network& net, InputText& in, Console& console);

}  // namespace tevo
