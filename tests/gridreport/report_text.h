// Reading the full report back in the tests: its lines, their blank-separated
// words, the rows of its tables, and the check that no value of a table runs
// into another whatever the widths.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tevo::testing {

// The LF lines of text (a CR is kept, so that a test sees it).
std::vector<std::string> ReportLines(std::string_view text);

// The words of a line: its runs of characters other than blanks.
std::vector<std::string> Words(std::string_view line);

// The words of the first line from line `at` on whose words begin with
// `first`, and `at` moved past it; empty (and `at` kept) if there is none.
std::vector<std::string> NextRowStartingWith(const std::vector<std::string>& lines,
                                             const std::vector<std::string>& first,
                                             std::size_t& at);

// Whether a word reads whole as one number ("-12.5", "3.50e-10", "NaN").
bool IsNumber(std::string_view word);

// The places where the report's words break the rules of separation: a word
// with a digit that is neither one number nor one of `allowed` (a name's
// words, the heading's), and a table row with a character in the gap between
// two columns of its rule of dashes or beyond the last. Each is a line of
// text naming the line; none for a report that keeps them.
std::vector<std::string> SeparationFaults(std::string_view report,
                                          const std::set<std::string>& allowed);

// The words of the texts, split at blanks and control characters.
std::set<std::string> WordsOf(const std::vector<std::string>& texts);

}  // namespace tevo::testing
