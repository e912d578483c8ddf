// Comparing doubles bit for bit: a negative zero differs from a zero, and a
// NaN equals only the NaN of the same bits. BitText shows a double with every
// bit of it, for the message of a failed comparison.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "network/complex.h"

namespace tevo::testing {

inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool SameBits(Complex a, Complex b) { return SameBits(a.re, b.re) && SameBits(a.im, b.im); }

inline std::string BitText(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

}  // namespace tevo::testing
