#include "report/shortest_number.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace tevo {

std::string ShortestNumber(double x) {
  char text[32];  // the longest shortest form of a double has 24 characters
  const auto result = std::to_chars(text, text + sizeof text, x);
  if (result.ec != std::errc{}) throw std::length_error("a number's text does not fit its room");
  return std::string(text, result.ptr);
}

}  // namespace tevo
