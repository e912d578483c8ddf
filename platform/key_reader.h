// Reading keys from standard input: one whole key in raw mode without echo on
// a terminal (the several bytes of a cursor, function or non-ASCII key count
// as one), one byte otherwise; and reading a line up to Enter.
#pragma once

#include <string_view>

namespace tevo {

// True when bytes, the start of what one key press sent, form a whole key:
// a plain byte, a complete UTF-8 sequence, ESC followed by one byte other
// than '[' or 'O', ESC O and one byte, or a CSI sequence up to its final byte.
bool KeyComplete(std::string_view bytes);

// One key from descriptor fd. On a terminal the mode is raw without echo for
// the wait only and is restored before returning (and by the signal cleanup
// if the wait is interrupted). End of input, or a read error, returns at once.
void ReadOneKey(int fd);

// Bytes up to and including a line feed, or up to the end of input.
void ReadOneLine(int fd);

}  // namespace tevo
