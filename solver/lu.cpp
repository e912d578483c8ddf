#include "solver/lu.h"

#include <cmath>
#include <utility>

#include "driver/run_stop.h"

namespace tevo {

double LUDCMP(JacobianMatrix& a, int n, PivotTable& PivotOrder, Console& console) {
  double parity = 1.0;
  if (n <= 0) return parity;  // nothing to factorise

  // Implicit scaling: each row's figure is taken relative to its largest entry.
  EquationVector rowScale{};
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (std::fabs(a(i, j)) > big) big = std::fabs(a(i, j));
    }
    if (big == 0.0) {
      if (console.WhereX() != 1) console.WriteLn();  // a line of its own, not after "Newton Step n"
      console.WriteLine("pause in LUDCMP - singular matrix");
      console.ReadLine();
      DivisionByZeroStop();  // the row's scale would be 1/0
    }
    rowScale[i] = 1.0 / big;
  }

  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a(i, j);
      for (int k = 1; k < i; ++k) sum = sum - a(i, k) * a(k, j);
      a(i, j) = sum;
    }

    // Without any positive figure the pivot stays on the diagonal.
    double big = 0.0;
    int pivot = j;
    for (int i = j; i <= n; ++i) {
      double sum = a(i, j);
      for (int k = 1; k < j; ++k) sum = sum - a(i, k) * a(k, j);
      a(i, j) = sum;
      const double figure = rowScale[i] * std::fabs(sum);
      if (figure > big) {  // ties keep the lower row
        big = figure;
        pivot = i;
      }
    }

    if (pivot != j) {
      for (int k = 1; k <= n; ++k) std::swap(a(pivot, k), a(j, k));
      parity = -parity;
      rowScale[pivot] = rowScale[j];
    }
    PivotOrder[j] = pivot;

    if (j != n) {
      if (a(j, j) == 0.0) a(j, j) = TinyPivot;
      const double factor = 1.0 / a(j, j);
      for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) * factor;
    }
  }
  if (a(n, n) == 0.0) a(n, n) = TinyPivot;
  return parity;
}

void LUSOLVE(const JacobianMatrix& a, int n, const PivotTable& PivotOrder, EquationVector& b) {
  // Forward pass, unscrambling the permutation; leading zeros subtract nothing.
  int first = 0;
  for (int i = 1; i <= n; ++i) {
    const int p = PivotOrder[i];
    double sum = b[p];
    b[p] = b[i];
    if (first != 0) {
      for (int j = first; j < i; ++j) sum = sum - a(i, j) * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  // Back substitution; the factorisation leaves no zero on the diagonal.
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum = sum - a(i, j) * b[j];
    b[i] = sum / a(i, i);
  }
}

}  // namespace tevo
