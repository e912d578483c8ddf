#include "report/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "network/network.h"
#include "report/decimal_digits.h"

namespace tevo {

namespace {

constexpr int MaxDecimals = 11;
// round(|x| 10^d) of the largest double has 309 + MaxDecimals digits.
constexpr int MaxScaledDigits = 309 + MaxDecimals + 1 + SignificantDigits;
constexpr int ShortScaled = 32;
constexpr int MinExponentDigits = 2;
constexpr double ZeroThreshold = 1.0e-6;
constexpr double UpperDecadeBound = 100000.0;
constexpr double DecadeStep = 10.0;
// 1E5 down to 1E-5 (the loop stops there at the latest: a > 1E-5) and one more.
constexpr int DecadeBounds = 12;
constexpr std::string_view UnboundedText = "   UNBOUNDED";
constexpr std::string_view ZeroText = "           0";

// A value that is not finite has no digits; its name stands in its field.
bool NotFinite(double x, int w, std::string& text) {
  if (std::isnan(x)) {
    text = StringForm("NaN", w);
  } else if (std::isinf(x)) {
    text = StringForm(x < 0 ? "-Inf" : "Inf", w);
  } else {
    return false;
  }
  return true;
}

// The last w characters of a marker; all of it when w is larger.
std::string MarkerText(std::string_view marker, int w) {
  const auto n = static_cast<std::size_t>(std::clamp(w, 0, static_cast<int>(marker.size())));
  return std::string(marker.substr(marker.size() - n));
}

void PadLeft(std::string& text, int w) {
  if (w > static_cast<int>(text.size()))
    text.insert(0, static_cast<std::size_t>(w) - text.size(), ' ');
}

// The text of `length` characters that fill(char*) writes, padded on the
// left to w: built in place, one string for the whole field.
template <typename Fill>
std::string PaddedText(std::size_t length, int w, Fill fill) {
  const std::size_t size = std::max(length, static_cast<std::size_t>(std::max(w, 0)));
  std::string text(size, ' ');
  fill(text.data() + (size - length));
  return text;
}

}  // namespace

std::string FixedForm(double x, int w, int d) {
  std::string text;
  if (NotFinite(x, w, text)) return text;
  d = std::clamp(d, 0, MaxDecimals);

  // The digits of round(|x| * 10^d), from the 11-digit decimal: `ownDigits`
  // of them from the decimal, then `zeros` zeros.
  const Decimal11 dec = RoundToEleven(std::fabs(x));
  char digits[SignificantDigits];
  std::copy(dec.digits.begin(), dec.digits.end(), digits);
  const int keep = dec.zero ? -1 : dec.exponent + d + 1;  // digits at or above the d-th decimal
  int ownDigits = 1;
  int zeros = 0;
  if (keep >= SignificantDigits) {
    ownDigits = SignificantDigits;
    zeros = keep - SignificantDigits;
  } else if (keep > 0) {
    ownDigits = keep;
    if (RoundDigitsHalfUp(digits, SignificantDigits, keep)) zeros = 1;
  } else {
    digits[0] = (keep == 0 && dec.digits[0] >= '5') ? '1' : '0';
  }

  // Zeros in front up to d + 1 digits, so that the integer part has one.
  const int scaledDigits = ownDigits + zeros;
  const int leading = std::max(0, d + 1 - scaledDigits);
  const int total = leading + scaledDigits;
  const int integerDigits = total - d;
  const std::size_t length =
      static_cast<std::size_t>((x < 0 ? 1 : 0) + total + (d > 0 ? 1 : 0));
  // The digits in order, then the point placed among them.
  // (Whole-buffer and eleven-digit copies: the usual field takes no
  // library calls.)
  char scaled[MaxScaledDigits];
  for (int i = ownDigits; i < SignificantDigits; ++i) digits[i] = '0';
  if (total <= ShortScaled) {
    std::memset(scaled, '0', ShortScaled);
  } else {
    std::memset(scaled, '0', static_cast<std::size_t>(total));
  }
  std::memcpy(scaled + leading, digits, SignificantDigits);
  return PaddedText(length, w, [&](char* out) {
    if (x < 0) *out++ = '-';
    out = std::copy(scaled, scaled + integerDigits, out);
    if (d > 0) {
      *out++ = '.';
      std::copy(scaled + integerDigits, scaled + total, out);
    }
  });
}

std::string ExponentForm(double x, int w) {
  std::string text;
  if (NotFinite(x, w, text)) return text;
  const int n = std::clamp(w - 6, 2, SignificantDigits);

  char digits[SignificantDigits];
  int exponent = 0;
  const Decimal11 dec = RoundToEleven(std::fabs(x));
  if (dec.zero) {
    std::fill(digits, digits + SignificantDigits, '0');
  } else {
    std::copy(dec.digits.begin(), dec.digits.end(), digits);
    exponent = dec.exponent;
    if (RoundDigitsHalfUp(digits, SignificantDigits, n)) ++exponent;
  }

  // The exponent's digits, at least two.
  char power[8];
  int powerDigits = 0;
  for (int e = exponent < 0 ? -exponent : exponent; e > 0 || powerDigits < MinExponentDigits;
       e /= 10) {
    power[powerDigits++] = static_cast<char>('0' + e % 10);
  }
  // A third exponent digit takes the place of a positive value's sign blank,
  // so such a value still fills n + 6 columns.
  const bool signColumn = x < 0 || powerDigits <= MinExponentDigits;
  const std::size_t length = static_cast<std::size_t>((signColumn ? 1 : 0) + n + 3 + powerDigits);
  return PaddedText(length, w, [&](char* out) {
    if (signColumn) *out++ = x < 0 ? '-' : ' ';
    *out++ = digits[0];
    *out++ = '.';
    out = std::copy(digits + 1, digits + n, out);
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    while (powerDigits > 0) *out++ = power[--powerDigits];
  });
}

std::string IntegerForm(long long i, int w) {
  std::string text = std::to_string(i);
  PadLeft(text, w);
  return text;
}

std::string StringForm(std::string_view s, int w) {
  std::string text(s);
  PadLeft(text, w);
  return text;
}

std::string ValueText(double x, int w) {
  const double a = std::fabs(x);
  if (a == HugeNorm) return MarkerText(UnboundedText, w);
  if (a < ZeroThreshold) return MarkerText(ZeroText, w);

  // A magnitude equal to a bound stops the search, so it counts in the decade
  // above; the bounds come from repeated division, as the search defines them.
  // They are computed once, by the same divisions.
  static constexpr auto Bounds = [] {
    std::array<double, DecadeBounds> table{};
    double t = UpperDecadeBound;
    for (double& bound : table) {
      bound = t;
      t = t / DecadeStep;
    }
    return table;
  }();
  int d = -1;
  if (1.0 / UpperDecadeBound < a && a < UpperDecadeBound) {
    while (a < Bounds[static_cast<std::size_t>(d + 1)]) ++d;
  }
  return d >= 0 ? FixedForm(x, w, d) : ExponentForm(x, w);
}

}  // namespace tevo
