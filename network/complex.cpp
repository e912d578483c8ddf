/*
 * Holds the out-of-line part of the complex arithmetic: the zero-divisor stop and the angle.
 */
#include "network/complex.h"

#include <cmath>
#include <numbers>

#include "console/run_stop.h"

namespace tevo {

namespace {
// The angle's own factor, one multiplication (not RadiansToDegrees).
constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;
}

void ComplexDivisionByZero() { DivisionByZeroStop(); }

double ComplexAngle(Complex a) {
  if (a.re > 0.0) return std::atan(a.im / a.re) * DegreesPerRadian;
  if (a.re < 0.0) {
    // atan alone spans -90 to 90, so angles left of the imaginary axis shift by 180: -1 + 1j gives
    // -45 + 180 = 135.
    if (a.im >= 0.0) return std::atan(a.im / a.re) * DegreesPerRadian + 180.0;
    return std::atan(a.im / a.re) * DegreesPerRadian - 180.0;
  }
  if (a.im == 0.0) return 0.0;
  return (a.im > 0.0) ? 90.0 : -90.0;
}

}  // namespace tevo
