#include "report/decimal_digits.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace tevo {

namespace {

// The shortest text that reads back as a decides the rounding at the eleventh
// digit unless it is the half-way point itself: a normal double's rounding
// interval is narrower than the spacing of 12-digit decimals, so a and its
// shortest text lie on the same side of every other such decimal. The
// half-way point and the subnormals (whose intervals are wide) take the
// exact expansion, which has at most 767 significant digits.
constexpr int ExactPrecision = 780;

// Writes a in the form d.ddd...e[+-]xx (shortest when precision < 0) and
// returns the length.
int Scientific(double a, int precision, char* buffer, int size) {
  const auto result =
      precision < 0
          ? std::to_chars(buffer, buffer + size, a, std::chars_format::scientific)
          : std::to_chars(buffer, buffer + size, a, std::chars_format::scientific, precision);
  // The room is that of the longest exact expansion; a failure here would
  // read digits that were never written.
  if (result.ec != std::errc{}) throw std::length_error("a number's digits do not fit their room");
  return static_cast<int>(result.ptr - buffer);
}

// The digits after the eleventh read exactly as 5 (then only zeros, or none).
bool HalfWay(const char* digits, int count) {
  if (count <= SignificantDigits || digits[SignificantDigits] != '5') return false;
  for (int i = SignificantDigits + 1; i < count; ++i) {
    if (digits[i] != '0') return false;
  }
  return true;
}

// The significant digits (point removed) and the exponent of a scientific text.
int SplitScientific(const char* text, int length, char* digits, int& exponent) {
  int count = 0;
  int i = 0;
  for (; i < length && text[i] != 'e'; ++i) {
    if (text[i] != '.') digits[count++] = text[i];
  }
  ++i;  // the 'e'
  const bool negative = text[i] == '-';
  ++i;
  exponent = 0;
  for (; i < length; ++i) exponent = exponent * 10 + (text[i] - '0');
  if (negative) exponent = -exponent;
  return count;
}

}  // namespace

bool RoundDigitsHalfUp(char* digits, int size, int keep) {
  if (keep >= size || digits[keep] < '5') return false;
  for (int i = keep - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits[0] = '1';
  return true;
}

Decimal11 RoundToEleven(double a) {
  Decimal11 result;
  if (a == 0.0) return result;
  result.zero = false;

  char text[ExactPrecision + 16];
  char digits[ExactPrecision + 2];
  int length = Scientific(a, a < std::numeric_limits<double>::min() ? ExactPrecision : -1, text,
                          sizeof text);
  int count = SplitScientific(text, length, digits, result.exponent);
  if (HalfWay(digits, count)) {
    length = Scientific(a, ExactPrecision, text, sizeof text);
    count = SplitScientific(text, length, digits, result.exponent);
  }
  for (; count < SignificantDigits; ++count) digits[count] = '0';
  if (RoundDigitsHalfUp(digits, count, SignificantDigits)) ++result.exponent;
  std::memcpy(result.digits.data(), digits, SignificantDigits);
  return result;
}

}  // namespace tevo
