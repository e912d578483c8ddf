// Dense LU factorisation (Crout, implicit row scaling, partial pivoting) and
// the solve that uses its factors.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "network/network.h"
#include "platform/console.h"

namespace tevo {

inline constexpr double TinyPivot = 1.0e-20;

using PivotTable = std::array<int, MaxEq + 1>;     // indexed from 1
using EquationVector = std::array<double, MaxEq + 1>;  // indexed from 1

// "pause in LUDCMP - singular matrix" on a line of its own, a wait for Enter,
// then the division-by-zero stop; detail, when given, is one more line of the
// stop's message, saying why.
[[noreturn]] void SingularMatrixStop(Console& console, std::string_view detail = {});

// The line of the singular stop that names the equation of an empty row of
// the Newton matrix (rows from 1); none when empty.
using EmptyRowNaming = std::function<std::string(int row)>;

// Factorises the leading n x n block in place and returns the parity of the
// row exchanges (1.0 or -1.0). A row of zeros shows "pause in LUDCMP -
// singular matrix", waits for Enter and ends the run, the stop naming the row
// by rowText. n = 0 returns at once.
double LUDCMP(JacobianMatrix& a, int n, PivotTable& PivotOrder, Console& console,
              const EmptyRowNaming& rowText = {});

// Overwrites b[1..n] with the solution of J x = b for the J given to LUDCMP.
void LUSOLVE(const JacobianMatrix& a, int n, const PivotTable& PivotOrder, EquationVector& b);

}  // namespace tevo
