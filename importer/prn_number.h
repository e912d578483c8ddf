// The text of a number in a written .PRN table: the shortest digits that
// read back to the same double, in the form the table's number reader takes.
#pragma once

#include <optional>
#include <string>

namespace tevo::import {

// Plain decimal or with an exponent, as std::to_chars chooses for its
// shortest text (0.001, 1E-4, 1.5E22), the exponent written without "+" or leading zeros and kept
// within -63..63 by moving the point; at most 64 characters. Nothing for a
// value that is not finite or has no such text. Every text is read back with
// the program's own number reader and must give the same bits.
std::optional<std::string> PrnNumberText(double value);

}  // namespace tevo::import
