#include "importer/prn_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "network/reader.h"

namespace tevo::import {

namespace {

constexpr int MaxExponent = 63;

// The shortest digits of a finite value and its decimal exponent: the value
// is 0.d1d2...dn * 10^(exponent), read from to_chars' scientific form.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;  // of the point before the first digit
};

std::optional<Digits> ShortestDigits(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  if (result.ec != std::errc{}) return std::nullopt;
  const std::string_view s(text, static_cast<std::size_t>(result.ptr - text));
  Digits d;
  std::size_t i = 0;
  if (s[i] == '-') {
    d.negative = true;
    ++i;
  }
  const std::size_t e = s.find('e');
  for (; i < e; ++i) {
    if (s[i] != '.') d.digits.push_back(s[i]);
  }
  d.exponent = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
  return d;
}

// digits placed with the point after `point` digits (negative or beyond
// the digits: zeros are filled in), no exponent.
std::string Placed(const std::string& digits, int point) {
  if (point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  const auto p = static_cast<std::size_t>(point);
  if (p >= digits.size()) return digits + std::string(p - digits.size(), '0');
  return digits.substr(0, p) + "." + digits.substr(p);
}

std::string WithExponent(const std::string& digits, int point, int exponent) {
  return Placed(digits, point) + "E" + std::to_string(exponent);
}

bool ReadsBack(const std::string& text, double value) {
  if (text.size() > MaxNumberText) return false;
  const std::optional<double> read = NumberValue(text);
  return read && std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<std::string> PrnNumberText(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const std::optional<Digits> shortestDigits = ShortestDigits(value);
  if (!shortestDigits) return std::nullopt;
  const Digits& d = *shortestDigits;
  const std::string sign = d.negative ? "-" : "";
  if (d.digits == "0") return ReadsBack(sign + "0", value) ? std::optional(sign + "0") : std::nullopt;

  // Plain or with an exponent as to_chars chooses for its shortest text
  // (the shorter of its two forms, plain on a tie); the exponent form has
  // one digit before the point.
  char shortest[64];
  const auto result = std::to_chars(shortest, shortest + sizeof shortest, value);
  if (result.ec != std::errc{}) return std::nullopt;
  const bool exponentForm = std::string_view(shortest, result.ptr).find('e') != std::string_view::npos;
  const std::string plain = Placed(d.digits, d.exponent);
  const int sciExponent = d.exponent - 1;
  const bool sciFits = std::abs(sciExponent) <= MaxExponent;
  std::string text;
  if (sciFits && (exponentForm || plain.size() > MaxNumberText)) {
    text = WithExponent(d.digits, 1, sciExponent);
  } else if (plain.size() <= MaxNumberText) {
    text = plain;
  } else {
    // Beyond the exponent range: the point moves so that the exponent is
    // the limit itself.
    const int limit = sciExponent > 0 ? MaxExponent : -MaxExponent;
    text = WithExponent(d.digits, d.exponent - limit, limit);
  }
  text = sign + text;
  if (!ReadsBack(text, value)) return std::nullopt;
  return text;
}

}  // namespace tevo::import
