// The branch model, written once: the standard pi model of a line or a
// transformer with its off-nominal ratio and phase shift at the from end.
// The full model computes in std::complex: it is bound by its accuracy
// targets, not by the bits of the .PRN format's own complex routines.
#pragma once

#include <cmath>
#include <complex>

#include "grid/grid.h"

namespace tevo::grid {

using Complex = std::complex<double>;

// The four admittances that relate the currents into a branch at its ends
// to the voltages there: If = yff Vf + yft Vt, It = ytf Vf + ytt Vt.
struct BranchAdmittance {
  Complex ff, ft, tf, tt;
};

// y = 1/(r + jx), t = tap e^{j shift}: Yff = (y + jb/2)/tap^2,
// Yft = -y/conj(t), Ytf = -y/t, Ytt = y + jb/2.
inline BranchAdmittance PiModel(const GridBranch& branch) {
  const Complex y = 1.0 / Complex(branch.r, branch.x);
  const Complex charging(0.0, branch.b / 2.0);
  const Complex t = std::polar(branch.tap, branch.shift);
  return {(y + charging) / (branch.tap * branch.tap), -y / std::conj(t), -y / t, y + charging};
}

}  // namespace tevo::grid
