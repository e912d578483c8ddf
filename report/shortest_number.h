// The text of a real in the result files: the shortest decimal that reads
// back to the same double, so no digit is lost and none is invented.
#pragma once

#include <string>

namespace tevo {

// x must be finite; "-0" keeps the sign of a negative zero.
std::string ShortestNumber(double x);
// The same text appended to out, without a string of its own.
void AppendShortestNumber(double x, std::string& out);

}  // namespace tevo
