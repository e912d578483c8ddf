// Degrees to radians and back. Angles are kept in degrees everywhere; radians
// occur only inside sines and cosines and in the Newton corrections. Both
// conversions form the product first and divide after it, which rounds
// differently from one multiplication by a ratio (ComplexAngle keeps its
// own factor 180/pi).
#pragma once

#include <numbers>

namespace tevo {

inline double DegreesToRadians(double degrees) { return (degrees * std::numbers::pi) / 180.0; }

inline double RadiansToDegrees(double radians) { return (radians * 180.0) / std::numbers::pi; }

}  // namespace tevo
