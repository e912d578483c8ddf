#include "report/number_format.h"

#include <algorithm>
#include <cmath>

#include "network/network.h"
#include "report/decimal_digits.h"

namespace tevo {

namespace {

constexpr int MaxDecimals = 11;
constexpr int MinExponentDigits = 2;
constexpr double ZeroThreshold = 1.0e-6;
constexpr double UpperDecadeBound = 100000.0;
constexpr double DecadeStep = 10.0;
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

}  // namespace

std::string FixedForm(double x, int w, int d) {
  std::string text;
  if (NotFinite(x, w, text)) return text;
  d = std::clamp(d, 0, MaxDecimals);

  // The digits of round(|x| * 10^d), from the 11-digit decimal.
  std::string scaled;
  const Decimal11 dec = RoundToEleven(std::fabs(x));
  const int keep = dec.zero ? -1 : dec.exponent + d + 1;  // digits at or above the d-th decimal
  if (keep >= SignificantDigits) {
    scaled.assign(dec.digits.data(), SignificantDigits);
    scaled.append(static_cast<std::size_t>(keep - SignificantDigits), '0');
  } else if (keep > 0) {
    char digits[SignificantDigits];
    std::copy(dec.digits.begin(), dec.digits.end(), digits);
    const bool carry = RoundDigitsHalfUp(digits, SignificantDigits, keep);
    scaled.assign(digits, static_cast<std::size_t>(keep));
    if (carry) scaled.push_back('0');
  } else if (keep == 0 && dec.digits[0] >= '5') {
    scaled.assign(1, '1');
  } else {
    scaled.assign(1, '0');
  }

  if (static_cast<int>(scaled.size()) < d + 1) {
    scaled.insert(0, static_cast<std::size_t>(d + 1) - scaled.size(), '0');
  }
  if (x < 0) text.push_back('-');
  const std::size_t integerDigits = scaled.size() - static_cast<std::size_t>(d);
  text.append(scaled, 0, integerDigits);
  if (d > 0) {
    text.push_back('.');
    text.append(scaled, integerDigits, std::string::npos);
  }
  PadLeft(text, w);
  return text;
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

  text.push_back(x < 0 ? '-' : ' ');
  text.push_back(digits[0]);
  text.push_back('.');
  text.append(digits + 1, static_cast<std::size_t>(n - 1));
  text.push_back('E');
  text.push_back(exponent < 0 ? '-' : '+');
  std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(power.size()) < MinExponentDigits) power.insert(0, 1, '0');
  text.append(power);
  // A third exponent digit takes the place of a positive value's sign blank,
  // so such a value still fills n + 6 columns.
  if (power.size() > static_cast<std::size_t>(MinExponentDigits) && x >= 0) text.erase(0, 1);
  PadLeft(text, w);
  return text;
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
  int d = -1;
  double t = UpperDecadeBound;
  if (1.0 / t < a && a < t) {
    while (a < t) {
      t = t / DecadeStep;
      ++d;
    }
  }
  return d >= 0 ? FixedForm(x, w, d) : ExponentForm(x, w);
}

}  // namespace tevo
