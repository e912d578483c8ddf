#include "report/shortest_number.h"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace tevo {

namespace {

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WritePair(unsigned pair, char* end) {
  *--end = DigitPairs[2 * pair + 1];
  *--end = DigitPairs[2 * pair];
  return end;
}

// The digits of a whole number below 2^53, from the right, two at a time:
// the last eight and the rest apart, each in 32-bit arithmetic, so that the
// two chains of divisions are short and run side by side.
char* WriteDigits(std::uint64_t n, char* end) {
  if (n >= 100000000) {
    std::uint32_t low = static_cast<std::uint32_t>(n % 100000000);
    n /= 100000000;
    for (int i = 0; i < 4; ++i) {
      end = WritePair(low % 100, end);
      low /= 100;
    }
  }
  auto high = static_cast<std::uint32_t>(n);
  while (high >= 100) {
    end = WritePair(high % 100, end);
    high /= 100;
  }
  if (high >= 10) return WritePair(high, end);
  *--end = static_cast<char>('0' + high);
  return end;
}

// From the bits: 1233 / 4096 is just above log10(2), so t is the digit
// count less one or less two, which one comparison settles.
int DigitCount(std::uint64_t n) {
  static constexpr std::uint64_t Powers[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000,
                                             10000000000000000000u};
  const int t = (std::bit_width(n) * 1233) >> 12;
  return t + (n >= Powers[t] ? 1 : 0);
}

// Below 2^53 every whole double is its own shortest digits padded with
// zeros; above it the plain form of the C++ library writes the exact value,
// which is left to the library.
constexpr double ExactWholeLimit = 9007199254740992.0;

}  // namespace

// The shortest digits come from Dragonbox (the fmt library) and are laid out
// here by the rule of std::to_chars' plain form: fixed notation unless the
// exponent form is shorter, a tie going to fixed. Together they cost less
// than half of to_chars, and give its text for every double (the tests
// compare the two); zeros, infinities and NaN, and magnitudes of 2^53 and
// up, go to to_chars itself.
void AppendShortestNumber(double x, std::string& out) {
  if (!(std::fabs(x) < ExactWholeLimit) || x == 0.0) {
    char text[32];  // the longest shortest form of a double has 24 characters
    const auto result = std::to_chars(text, text + sizeof text, x);
    if (result.ec != std::errc{}) throw std::length_error("a number's text does not fit its room");
    out.append(text, result.ptr);
    return;
  }
  const auto decimal = fmt::detail::dragonbox::to_decimal(x);
  // Dragonbox strips the digits' trailing zeros.
  const std::uint64_t digits = decimal.significand;
  const int exponent = decimal.exponent;  // of the last digit
  const int count = DigitCount(digits);
  const int scientific = exponent + count - 1;  // of the first digit
  const int absScientific = scientific < 0 ? -scientific : scientific;
  const int exponentLength = 2 + (absScientific >= 100 ? 3 : 2);
  const int scientificLength = count + (count > 1 ? 1 : 0) + exponentLength;
  const int fixedLength = exponent >= 0      ? count + exponent
                          : scientific >= 0 ? count + 1
                                             : 2 - exponent;  // "0." and the zeros

  char text[40];
  char* const end = text + sizeof text;
  char* first;
  if (fixedLength <= scientificLength) {
    if (exponent >= 0) {
      char* zeros = end - exponent;
      for (char* c = zeros; c != end; ++c) *c = '0';
      first = WriteDigits(digits, zeros);
    } else if (scientific >= 0) {
      // The point after the first scientific + 1 digits.
      first = WriteDigits(digits, end) - 1;
      const int whole = scientific + 1;
      for (int i = 0; i < whole; ++i) first[i] = first[i + 1];
      first[whole] = '.';
    } else {
      first = WriteDigits(digits, end);
      for (int i = 0; i < -scientific - 1; ++i) *--first = '0';
      *--first = '.';
      *--first = '0';
    }
  } else {
    char* at = end;
    int power = absScientific;
    do {
      *--at = static_cast<char>('0' + power % 10);
      power /= 10;
    } while (power > 0);
    if (absScientific < 10) *--at = '0';
    *--at = scientific < 0 ? '-' : '+';
    *--at = 'e';
    first = WriteDigits(digits, at);
    if (count > 1) {
      --first;
      first[0] = first[1];
      first[1] = '.';
    }
  }
  if (x < 0) *--first = '-';
  out.append(first, end);
}

std::string ShortestNumber(double x) {
  std::string text;
  AppendShortestNumber(x, text);
  return text;
}

}  // namespace tevo
