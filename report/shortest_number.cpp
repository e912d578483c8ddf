#include "report/shortest_number.h"

#include <charconv>

namespace tevo {

std::string ShortestNumber(double x) {
  char text[32];  // the longest shortest form of a double has 24 characters
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

}  // namespace tevo
