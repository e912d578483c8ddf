// Complex: the pair of reals used for voltages, admittances, currents and
// powers, and its seven operations. The formulas and their order of operations
// are fixed so that every build produces the same bits; std::complex is not
// used because its division differs.
#pragma once

#include <cmath>

namespace tevo {

struct Complex {
  double re = 0.0;
  double im = 0.0;
};

inline constexpr Complex ComplexMinusOne{-1.0, 0.0};

// Operands are taken by value, so a result may be assigned over an operand.
// The small operations are inline: as calls they cost more than their
// arithmetic in the solver's inner loops.
inline Complex ComplexMul(Complex a, Complex b) {
  Complex c;
  c.re = a.re * b.re - a.im * b.im;
  c.im = a.re * b.im + a.im * b.re;
  return c;
}

// An imaginary part of exactly zero stays a plain zero (never -0).
inline Complex ComplexConj(Complex a) {
  Complex c;
  c.re = a.re;
  c.im = (a.im == 0.0) ? 0.0 : -a.im;
  return c;
}

inline Complex ComplexAdd(Complex a, Complex b) { return Complex{a.re + b.re, a.im + b.im}; }

inline Complex ComplexSub(Complex a, Complex b) { return Complex{a.re - b.re, a.im - b.im}; }

// Ends the run with the division-by-zero stop.
[[noreturn]] void ComplexDivisionByZero();

// a / b through the conjugate of b, without scaling; a zero divisor ends the
// run with the division-by-zero stop. Inline too: the Gauss-Seidel sweeps
// divide twice for every bus.
inline Complex ComplexDiv(Complex a, Complex b) {
  const Complex bConj = ComplexConj(b);
  const Complex d = ComplexMul(b, bConj);
  Complex c = ComplexMul(a, bConj);
  if (d.re == 0.0) ComplexDivisionByZero();
  c.re = c.re / d.re;
  c.im = c.im / d.re;
  return c;
}
// Inline as well: a generator's update in the sweeps takes two.
inline double ComplexAbs(Complex a) { return std::sqrt(ComplexMul(a, ComplexConj(a)).re); }
// Degrees in (-180, 180]; the negative real axis gives +180.
double ComplexAngle(Complex a);

}  // namespace tevo
