// Checks that a .SOL holds one whole report of a case of the given size:
// every line in its place, CR LF line ends, a row per link and per bus.
#pragma once

#include <string>

namespace tevo::testing {

// Empty when the report is complete; otherwise what is wrong with it.
std::string CheckCompleteReport(const std::string& text, int buses, int links);

}  // namespace tevo::testing
