// The decimal every number of the report starts from: a magnitude rounded
// half up to 11 significant digits from its exact binary value.
#pragma once

#include <array>

namespace tevo {

inline constexpr int SignificantDigits = 11;

struct Decimal11 {
  bool zero = true;
  std::array<char, SignificantDigits> digits{};  // '0'..'9', the first nonzero unless zero
  int exponent = 0;                              // the power of ten of the first digit
};

// a must be finite and not negative.
Decimal11 RoundToEleven(double a);

// Rounds a digit string half up after its first `keep` digits (1 <= keep <= size):
// the digit after them decides; a carry out of the first digit makes the
// string "1" followed by keep - 1 zeros and returns true.
bool RoundDigitsHalfUp(char* digits, int size, int keep);

}  // namespace tevo
