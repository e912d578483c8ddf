#include "report/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cstdint>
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

// The same rounding in integers, for the magnitudes of the report's fields:
// a = m 2^q exactly, so a 10^s = m 10^s 2^q is an integer shifted right, and
// the bits shifted out decide the rounding, half-way included.
__extension__ typedef unsigned __int128 Wide;
constexpr int MaxScale = 22;  // 10^22 m < 2^127
constexpr std::uint64_t LowestEleven = 10'000'000'000ULL;
constexpr std::uint64_t AboveEleven = 100'000'000'000ULL;
// floor(e log10(2)) = (e 78913) >> 18 for |e| < 1650 (an arithmetic shift).
constexpr int Log10Of2Scaled = 78913;
constexpr int Log10Of2Shift = 18;

constexpr auto PowersOfTen = [] {
  std::array<Wide, MaxScale + 1> table{};
  Wide p = 1;
  for (auto& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}();

// The pairs "00".."99", for writing two digits at a time.
constexpr auto DigitPairs = [] {
  std::array<char, 200> table{};
  for (int i = 0; i < 100; ++i) {
    table[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    table[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return table;
}();

// The four digits of v < 10000.
void WriteFourDigits(std::uint32_t v, char* out) {
  std::memcpy(out, &DigitPairs[2 * (v / 100)], 2);
  std::memcpy(out + 2, &DigitPairs[2 * (v % 100)], 2);
}

// The eleven digits of n < 10^11, in 32-bit parts.
void WriteElevenDigits(std::uint64_t n, char* out) {
  const auto high = static_cast<std::uint32_t>(n / 100'000'000);  // < 1000
  const auto low = static_cast<std::uint32_t>(n % 100'000'000);
  out[0] = static_cast<char>('0' + high / 100);
  std::memcpy(out + 1, &DigitPairs[2 * (high % 100)], 2);
  WriteFourDigits(low / 10000, out + 3);
  WriteFourDigits(low % 10000, out + 7);
}

// floor(a 10^s) and whether the rest is at least a half; false when s is out
// of range or the shift too wide.
bool ScaledFloor(std::uint64_t m, int q, int s, std::uint64_t& floor, bool& up) {
  if (s < 0 || s > MaxScale || q >= 0 || q <= -128) return false;
  const int shift = -q;
  const Wide p = static_cast<Wide>(m) * PowersOfTen[static_cast<std::size_t>(s)];
  const Wide whole = p >> shift;
  if (whole >= AboveEleven) {
    floor = AboveEleven;  // out of the eleven digits: the caller moves s
    up = false;
    return true;
  }
  floor = static_cast<std::uint64_t>(whole);
  up = ((p >> (shift - 1)) & 1u) != 0;
  return true;
}

// RoundToEleven for a normal a of the eleven-digit range: false when a is
// outside it, and the general path decides.
bool RoundToElevenInIntegers(double a, Decimal11& result) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int q = biased - 1075;
  int exponent = ((q + 52) * Log10Of2Scaled) >> Log10Of2Shift;
  std::uint64_t n = 0;
  bool up = false;
  for (int tries = 0; tries < 3; ++tries) {
    if (!ScaledFloor(m, q, 10 - exponent, n, up)) return false;
    if (n < LowestEleven) {
      --exponent;
    } else if (n >= AboveEleven) {
      ++exponent;
    } else {
      break;
    }
  }
  if (n < LowestEleven || n >= AboveEleven) return false;
  if (up && ++n == AboveEleven) {
    n = LowestEleven;
    ++exponent;
  }
  WriteElevenDigits(n, result.digits.data());
  result.exponent = exponent;
  result.zero = false;
  return true;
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
  if (RoundToElevenInIntegers(a, result)) return result;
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
