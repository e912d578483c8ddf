// The three ways of reading the input text: words, numbers and (in InputText)
// line ends; and UpperCase for keywords and file names.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "console/console_routines.h"
#include "console/run_stop.h"
#include "network/reader.h"

namespace tevo {

namespace {

constexpr std::size_t MaxWordLength = 255;
constexpr int MaxExponent = 63;
constexpr int InvalidNumericFormat = 106;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The exponent's digits after "E" and its sign: decimal digits, or "$" and
// hexadecimal digits. The value saturates just above the limit, so a long
// run of digits cannot overflow.
std::optional<int> ExponentValue(std::string_view text, std::size_t& i) {
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  const std::size_t start = i;
  int value = 0;
  while (i < text.size()) {
    const int digit = (base == 16) ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = value * base + digit;
    if (value > MaxExponent) value = MaxExponent + 1;
    ++i;
  }
  if (i == start) return std::nullopt;
  return value;
}

// The value of digits.fraction when both the digits as one integer and the
// power of ten of the fraction are exact doubles (at most 2^53 and 10^22):
// their quotient is then rounded once, so it is the nearest double to the
// written number, the value from_chars gives. Nothing otherwise.
constexpr int MaxExactPower = 22;
constexpr std::uint64_t MaxExactInteger = 1ULL << 53;

std::optional<double> ShortDecimal(bool negative, std::string_view intDigits,
                                   std::string_view fracDigits) {
  static constexpr double Powers[MaxExactPower + 1] = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (fracDigits.size() > static_cast<std::size_t>(MaxExactPower)) return std::nullopt;
  std::uint64_t digits = 0;
  for (const std::string_view part : {intDigits, fracDigits}) {
    for (const char c : part) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (digits > MaxExactInteger) return std::nullopt;  // also before any overflow
    }
  }
  const double value = static_cast<double>(digits) / Powers[fracDigits.size()];
  return negative ? -value : value;
}

}  // namespace

// The digits are handed to from_chars in decimal form, so the value is the
// nearest double to the written number.
std::optional<double> NumberValue(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string_view intDigits = text.substr(intStart, i - intStart);
  bool point = false;
  std::string_view fracDigits;
  if (i < text.size() && text[i] == '.') {
    point = true;
    const std::size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fracDigits = text.substr(fracStart, i - fracStart);
  }
  if (intDigits.empty() && !point) return std::nullopt;  // a lone sign, or no digits at all

  int exponent = 0;
  const bool hasExponent = i < text.size() && (text[i] == 'E' || text[i] == 'e');
  if (hasExponent) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    const std::optional<int> value = ExponentValue(text, i);
    if (!value || *value > MaxExponent) return std::nullopt;
    exponent = expNegative ? -*value : *value;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0.0;
  // The common form, digits with a fraction or without a point and no
  // exponent, is one that from_chars reads as the same number: it is read in
  // place, without building the decimal form and its heap string.
  if (!hasExponent && !intDigits.empty() && (!point || !fracDigits.empty())) {
    if (const std::optional<double> exact = ShortDecimal(negative, intDigits, fracDigits)) {
      return exact;
    }
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec == std::errc() && result.ptr == last && std::isfinite(value)) return value;
  }

  // A lone point reads as zero.
  std::string plain;
  if (negative) plain.push_back('-');
  plain.append(intDigits.empty() ? std::string_view("0") : intDigits);
  if (!fracDigits.empty()) plain.append(".").append(fracDigits);
  plain.append("e").append(std::to_string(exponent));

  const char* first = plain.data();
  const char* last = plain.data() + plain.size();
  const std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
    return std::nullopt;  // beyond the range of a double
  }
  return value;
}

void UpperCase(std::string& s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string ReadWord(InputText& in, ItemName name) {
  while (!in.AtLineEnd() && in.Peek() == ' ') in.Advance();
  in.BeginItem(name);
  std::string word;
  while (!in.AtLineEnd() && in.Peek() != ' ') {
    if (word.size() == MaxWordLength) {
      in.EndItem();
      in.Advance();  // the character after a full word is lost
      return word;
    }
    word.push_back(in.Peek());
    in.Advance();
  }
  in.EndItem();
  if (!in.AtLineEnd()) in.Advance();  // the space that ends the word
  return word;
}

double ReadNumber(InputText& in, Console& console, ItemName name) {
  while (!in.AtEnd() && IsBlank(in.Peek())) in.Advance();
  in.BeginItem(name);
  if (in.AtEnd()) return 0.0;
  std::size_t length = 0;
  while (!in.AtEnd() && !IsBlank(in.Peek())) {
    ++length;
    in.Advance();
  }
  in.EndItem();
  // The item's own bytes, not a copy.
  const std::string_view text = in.Text(in.LastItem()).substr(0, MaxNumberText);
  const std::optional<double> value = NumberValue(text);
  if (!value) {
    // One message with its location: standard error gets all of it even when
    // standard output can no longer be written.
    throw RunStop(IoErrorText(InvalidNumericFormat,
                              "Error reading a number. Check input data file.") +
                  "\n" + in.Locate(in.LastItem()));
  }
  if (length > MaxNumberText) {
    console.Warn("Warning: a number of " + std::to_string(length) +
                 " characters is read from its first " + std::to_string(MaxNumberText) + ".\n" +
                 in.Locate(in.LastItem()));
  }
  return *value;
}

}  // namespace tevo
