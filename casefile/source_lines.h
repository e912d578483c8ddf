// The lines of a source text: CR LF, LF and CR each end one line; and the
// text without the UTF-8 byte-order mark some editors put in front.
#pragma once

#include <string_view>
#include <vector>

namespace tevo::casefile {

// The lines without their line ends; a last line without a line end counts.
std::vector<std::string_view> SplitLines(std::string_view text);

// Whether a line of text starts with prefix.
bool HasLineStartingWith(std::string_view text, std::string_view prefix);

std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace tevo::casefile
