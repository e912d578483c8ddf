#include "importer/exact_decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tevo::import {

namespace {

// A string of zeros keeps its last one: "000" becomes "0", never an empty string.
void TrimLeadingZeros(std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() - 1 : first);
}

// a >= b, both without leading zeros: by length, then by digits.
bool NotLess(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() > b.size() : a >= b;
}

std::string AddDigits(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  // A carry left after the longer number adds one more round: 95 + 7 gives 2, 0 and then 1,
  // reversed to "102".
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int d = da + db + carry;
    sum.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(sum.begin(), sum.end());
  TrimLeadingZeros(sum);
  return sum;
}

// a - b for a >= b.
std::string SubtractDigits(const std::string& a, const std::string& b) {
  // Digits come lowest first: 102 - 7 gives 5, 9, 0, reversed to "095" and trimmed to "95". A
  // borrow left at the end would be lost, so callers order the operands with NotLess first.
  std::string difference;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    difference.push_back(static_cast<char>('0' + d));
  }
  std::reverse(difference.begin(), difference.end());
  TrimLeadingZeros(difference);
  return difference;
}

}  // namespace

ExactDecimal ExactDecimal::Of(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  if (result.ec != std::errc{}) throw std::invalid_argument("a value without a decimal text");
  const std::string_view s(text, static_cast<std::size_t>(result.ptr - text));
  ExactDecimal d;
  std::size_t i = 0;
  d.negative_ = s[0] == '-';
  if (d.negative_) ++i;
  const std::size_t e = s.find('e');
  d.digits_.clear();
  int fraction = 0;
  for (bool afterPoint = false; i < e; ++i) {
    if (s[i] == '.') {
      afterPoint = true;
      continue;
    }
    d.digits_.push_back(s[i]);
    if (afterPoint) ++fraction;
  }
  // 16.9 prints as 1.69e+01: digits "169", two of them after the point, so the exponent is 1 - 2 =
  // -1.
  d.exponent_ = std::atoi(std::string(s.substr(e + 1)).c_str()) - fraction;
  TrimLeadingZeros(d.digits_);
  // Also takes the sign off a negative zero.
  if (d.digits_ == "0") d = ExactDecimal{};
  return d;
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal& other) const {
  // Both on the smaller exponent, then a sum or a difference of magnitudes.
  const int exponent = std::min(exponent_, other.exponent_);
  // 16.9 + 0.05 is 169e-1 + 5e-2: on exponent -2 that is 1690 + 5 = 1695, or 16.95. A zero operand
  // may be padded to "00", hence the trimming below.
  std::string a = digits_ + std::string(static_cast<std::size_t>(exponent_ - exponent), '0');
  std::string b =
      other.digits_ + std::string(static_cast<std::size_t>(other.exponent_ - exponent), '0');
  TrimLeadingZeros(a);
  TrimLeadingZeros(b);
  ExactDecimal sum;
  sum.exponent_ = exponent;
  if (negative_ == other.negative_) {
    sum.digits_ = AddDigits(a, b);
    sum.negative_ = negative_;
  } else if (NotLess(a, b)) {
    sum.digits_ = SubtractDigits(a, b);
    sum.negative_ = negative_;
  } else {
    sum.digits_ = SubtractDigits(b, a);
    sum.negative_ = other.negative_;
  }
  if (sum.digits_ == "0") return ExactDecimal{};
  return sum;
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& other) const {
  ExactDecimal negated = other;
  if (negated.digits_ != "0") negated.negative_ = !negated.negative_;
  return *this + negated;
}

ExactDecimal ExactDecimal::Shifted(int power) const {
  ExactDecimal shifted = *this;
  if (shifted.digits_ != "0") shifted.exponent_ += power;
  return shifted;
}

ExactDecimal ExactDecimal::Halved() const {
  ExactDecimal half = *this;
  if (half.digits_ == "0") return half;
  // 528e-4 becomes 2640e-5: 0.0528 halved is 0.0264.
  std::string fivefold = "0";
  for (int i = 0; i < 5; ++i) fivefold = AddDigits(fivefold, digits_);
  half.digits_ = fivefold;
  half.exponent_ -= 1;
  return half;
}

double ExactDecimal::ToDouble() const {
  // strtod rounds a decimal text of any length correctly.
  const std::string text =
      (negative_ ? "-" : "") + digits_ + "e" + std::to_string(exponent_);
  // The text has no decimal point, so the locale's point character does not matter.
  return std::strtod(text.c_str(), nullptr);
}

bool ExactDecimal::IsPowerOfTen(int& power) const {
  if (negative_ || digits_.front() != '1' ||
      digits_.find_first_not_of('0', 1) != std::string::npos) {
    return false;
  }
  // 100 may be held as "1" with exponent 2 or "100" with exponent 0; both give 2. When the result
  // is false, power is left as it was.
  power = exponent_ + static_cast<int>(digits_.size()) - 1;
  return true;
}

}  // namespace tevo::import
