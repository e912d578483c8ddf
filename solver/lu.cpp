#include "solver/lu.h"

#include <array>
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

  // The elimination works on a copy held column by column, so that the
  // column updates run over contiguous entries; it is copied back at the end.
  // w[j][i] is a(i, j).
  std::array<std::array<double, MaxEq + 1>, MaxEq + 1> w;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) w[j][i] = a(i, j);
  }

  for (int j = 1; j <= n; ++j) {
    double* column = w[j].data();
    // Column j: every entry receives its products one at a time in
    // increasing k, starting from its stored value, exactly as the sums of
    // each entry form them; a(k, j) is final when step k begins. Taken k by
    // k, the subtractions of one step are independent and contiguous. Two
    // steps share one pass over the column: entry k + 1 takes its product of
    // step k first, which makes it final for step k + 1.
    int k = 1;
    for (; k + 1 < j; k += 2) {
      const double* first = w[k].data();
      const double* second = w[k + 1].data();
      const double t = column[k];
      column[k + 1] = column[k + 1] - first[k + 1] * t;
      const double u = column[k + 1];
      for (int i = k + 2; i <= n; ++i) column[i] = (column[i] - first[i] * t) - second[i] * u;
    }
    if (k < j) {
      const double t = column[k];
      const double* multipliers = w[k].data();
      for (int i = k + 1; i <= n; ++i) column[i] = column[i] - multipliers[i] * t;
    }

    // Without any positive figure the pivot stays on the diagonal.
    double big = 0.0;
    int pivot = j;
    for (int i = j; i <= n; ++i) {
      const double figure = rowScale[i] * std::fabs(column[i]);
      if (figure > big) {  // ties keep the lower row
        big = figure;
        pivot = i;
      }
    }

    if (pivot != j) {
      for (int k = 1; k <= n; ++k) std::swap(w[k][pivot], w[k][j]);
      parity = -parity;
      rowScale[pivot] = rowScale[j];
    }
    PivotOrder[j] = pivot;

    if (j != n) {
      if (column[j] == 0.0) column[j] = TinyPivot;
      const double factor = 1.0 / column[j];
      for (int i = j + 1; i <= n; ++i) column[i] = column[i] * factor;
    }
  }

  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) a(i, j) = w[j][i];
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
