#include "report/shortest_number.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace tevo {

void AppendShortestNumber(double x, std::string& out) {
  char text[32];  // the longest shortest form of a double has 24 characters
  const auto result = std::to_chars(text, text + sizeof text, x);
  if (result.ec != std::errc{}) throw std::length_error("a number's text does not fit its room");
  out.append(text, result.ptr);
}

std::string ShortestNumber(double x) {
  std::string text;
  AppendShortestNumber(x, text);
  return text;
}

}  // namespace tevo
