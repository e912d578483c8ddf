#include "casefile/matrix_number.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "casefile/case_file_bytes.h"

namespace tevo::casefile {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from at on, gathered into whole (which wraps beyond 19
// digits; the caller counts them).
const char* TakeDigits(const char* at, const char* end, std::uint64_t& whole) {
  for (; at != end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  return at;
}

// The powers of ten that a double holds exactly (5^22 is below 2^53).
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::ptrdiff_t MaxExactPower = 22;
constexpr std::uint64_t MaxExactWhole = std::uint64_t{1} << 53;
constexpr std::ptrdiff_t MaxWholeDigits = 19;  // that a 64-bit integer always holds

// The short way below needs each operation rounded once, to double.
static_assert(FLT_EVAL_METHOD == 0);

// A sign, digits with a point, an exponent, read from at on in one pass:
// the form is checked as the digits are gathered.
struct Scan {
  const char* end = nullptr;  // of the form; null when there is none at the front
  bool plain = false;         // value holds the number
  double value = 0;
};

// Inline: ReadPlainNumbers calls it once a number, and inlined its result
// stays in registers.
inline Scan ScanNumber(const char* at, const char* const end) {
  const bool negative = at != end && *at == '-';
  if (at != end && (*at == '+' || *at == '-')) ++at;
  std::uint64_t whole = 0;
  const char* const integerPart = at;
  at = TakeDigits(at, end, whole);
  std::ptrdiff_t digits = at - integerPart;
  std::ptrdiff_t power = 0;  // of ten, of the last digit
  if (at != end && *at == '.') {
    const char* const fraction = ++at;
    at = TakeDigits(at, end, whole);
    power = fraction - at;
    digits += at - fraction;
  }
  if (digits == 0) return {};
  if (at != end && (*at == 'e' || *at == 'E' || *at == 'd' || *at == 'D')) {
    ++at;
    const bool negativeExponent = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-')) ++at;
    if (at == end || !IsDigit(*at)) return {};
    std::ptrdiff_t exponent = 0;
    // Capped: beyond it the value is an infinity or zero all the same.
    for (; at != end && IsDigit(*at); ++at) {
      exponent = std::min<std::ptrdiff_t>(exponent * 10 + (*at - '0'), 100000);
    }
    power += negativeExponent ? -exponent : exponent;
  }
  Scan scan;
  scan.end = at;
  // Clinger's fast path: a whole number up to 2^53 and a power of ten up to
  // 10^22 are both exact doubles, so one multiplication or division rounds
  // once, to the double nearest the number, which is what from_chars gives.
  if (digits <= MaxWholeDigits && whole <= MaxExactWhole && power >= -MaxExactPower &&
      power <= MaxExactPower) {
    const double exact = static_cast<double>(whole);
    const double value = power < 0 ? exact / ExactPowersOfTen[-power] : exact * ExactPowersOfTen[power];
    scan.plain = true;
    scan.value = negative ? -value : value;
  }
  return scan;
}

std::string_view WithoutSign(std::string_view word) {
  return word.substr(word.starts_with('+') || word.starts_with('-') ? 1 : 0);
}

// A number the short way does not take (its sign taken off): from_chars
// reads it in place; a D exponent, or a value beyond the doubles, goes
// through strtod, so that it still reads (as an infinity, or as zero or a
// subnormal) and is judged by its use.
double ReadRarely(std::string_view body) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error == std::errc() && end == body.data() + body.size()) return value;
  std::string plain(body);
  for (char& c : plain) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  return std::strtod(plain.c_str(), nullptr);
}

}  // namespace

std::optional<double> MatrixNumber(std::string_view word) {
  const Scan scan = ScanNumber(word.data(), word.data() + word.size());
  if (scan.end != nullptr && scan.end == word.data() + word.size()) {
    if (scan.plain) return scan.value;
    const double value = ReadRarely(WithoutSign(word));
    return word[0] == '-' ? -value : value;
  }
  const std::string_view body = WithoutSign(word);
  if (body == "Inf" || body == "inf") {
    return word[0] == '-' ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
  }
  if (body == "NaN" || body == "nan") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

// Blanks and commas are passed alike: in a matrix both only separate its
// numbers. The loop keeps its place in locals, not in memory that
// push_back might change.
std::size_t ReadPlainNumbers(std::string_view text, std::vector<double>& values) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* read = begin;  // after the last number taken
  for (const char* at = begin;;) {
    while (at != end && bytes::IsBlank(*at)) ++at;
    if (at != end && *at == ',') {
      ++at;
      continue;
    }
    const Scan scan = ScanNumber(at, end);
    if (!scan.plain || (scan.end != end && !bytes::EndsAWord(*scan.end))) break;  // as "1e5x", "1..."
    values.push_back(scan.value);
    at = read = scan.end;
  }
  return static_cast<std::size_t>(read - begin);
}

}  // namespace tevo::casefile
