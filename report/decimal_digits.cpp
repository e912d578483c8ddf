#include "report/decimal_digits.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace tevo {

namespace {

// Seventeen significant digits decide the rounding at the eleventh unless they
// read exactly as the half-way point; rounding to nearest keeps order, so only
// that case needs the exact expansion (at most 767 significant digits).
constexpr int ShortPrecision = 16;
constexpr int ExactPrecision = 780;

// Writes a in the form d.ddd...e[+-]xx and returns the length.
int Scientific(double a, int precision, char* buffer, int size) {
  const auto result = std::to_chars(buffer, buffer + size, a, std::chars_format::scientific, precision);
  return static_cast<int>(result.ptr - buffer);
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
  int length = Scientific(a, ShortPrecision, text, sizeof text);
  int count = SplitScientific(text, length, digits, result.exponent);
  static constexpr char HalfWay[] = "500000";
  if (std::memcmp(digits + SignificantDigits, HalfWay, ShortPrecision + 1 - SignificantDigits) == 0) {
    length = Scientific(a, ExactPrecision, text, sizeof text);
    count = SplitScientific(text, length, digits, result.exponent);
  }
  if (RoundDigitsHalfUp(digits, count, SignificantDigits)) ++result.exponent;
  std::memcpy(result.digits.data(), digits, SignificantDigits);
  return result;
}

}  // namespace tevo
