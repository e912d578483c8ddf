// A decimal held exactly, for the values of a source that the mapping scales
// by powers of ten and sums: MW / 100 is 0.169 for 16.9, where the same
// arithmetic in doubles gives -0.16899999999999998. A double read from a
// source stands for its shortest decimal text, which is the source's own
// text for any number of up to 15 significant digits.
#pragma once

#include <string>

namespace tevo::import {

class ExactDecimal {
 public:
  // The shortest decimal that reads back to value (finite).
  static ExactDecimal Of(double value);

  ExactDecimal operator+(const ExactDecimal& other) const;
  ExactDecimal operator-(const ExactDecimal& other) const;
  // This times 10^power.
  ExactDecimal Shifted(int power) const;
  // This divided by 2, still exact (times 5, over 10).
  ExactDecimal Halved() const;

  // The double nearest to this decimal.
  double ToDouble() const;
  // True when this is 10^k for some k; power is then k.
  bool IsPowerOfTen(int& power) const;

 private:
  bool negative_ = false;
  std::string digits_ = "0";  // the magnitude's digits, no leading zeros
  int exponent_ = 0;          // the magnitude is digits_ times 10^exponent_
};

}  // namespace tevo::import
