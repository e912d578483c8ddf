// The text of every number in the report: WriteValue's five significant
// digits with its "UNBOUNDED" and "0" markers, and the fixed, exponent,
// integer and string forms beneath it.
#pragma once

#include <string>
#include <string_view>

namespace tevo {

// Fixed form: d decimals, half-up rounding of the 11-significant-digit
// decimal of x, padded on the left to w, never cut.
std::string FixedForm(double x, int w, int d);

// Exponent form: n = w - 6 significant digits (2..11), "E", sign, exponent of
// at least two digits; padded on the left to w, never cut.
std::string ExponentForm(double x, int w);

// Decimal digits (with "-"), padded on the left to w, never cut.
std::string IntegerForm(long long i, int w);

// s padded on the left to w, never cut.
std::string StringForm(std::string_view s, int w);

// The text WriteValue writes for x in a field of w characters.
std::string ValueText(double x, int w);

}  // namespace tevo
