#include "solver/lu.h"

#include <cmath>
#include <utility>

#include "console/run_stop.h"

namespace tevo {

void SingularMatrixStop(Console& console, std::string_view detail) {
  if (console.WhereX() != 1) console.WriteLn();  // a line of its own, not after "Newton Step n"
  console.WriteLine("pause in LUDCMP - singular matrix");
  console.ReadLine();
  if (detail.empty()) DivisionByZeroStop();
  throw RunStop(std::string(DivisionByZeroText) + "\n" + std::string(detail));
}

namespace {

// Steps 1..j-1 of the elimination on column j (and, when second is given,
// on column j + 1). Every entry receives its products one at a time in
// increasing k, starting from its stored value, exactly as the sums of each
// entry form them; a(k, j) is final when step k begins. Taken k by k, the
// subtractions of one step are independent and contiguous. Four steps share
// one pass over the column: the entries k + 1..k + 3 first take their
// products of the earlier steps of the four, which makes each final before
// its own step.
__attribute__((target_clones("avx2", "default")))
void EliminateBefore(JacobianMatrix& a, double* first, double* second, int j, int n) {
  double* columns[2] = {first, second};
  const int count = second == nullptr ? 1 : 2;
  int k = 1;
  for (; k + 3 < j; k += 4) {
    const double* l0 = a.Column(k);
    const double* l1 = a.Column(k + 1);
    const double* l2 = a.Column(k + 2);
    const double* l3 = a.Column(k + 3);
    double t[2][4];
    for (int c = 0; c < count; ++c) {
      double* column = columns[c];
      t[c][0] = column[k];
      column[k + 1] = column[k + 1] - l0[k + 1] * t[c][0];
      t[c][1] = column[k + 1];
      column[k + 2] = (column[k + 2] - l0[k + 2] * t[c][0]) - l1[k + 2] * t[c][1];
      t[c][2] = column[k + 2];
      column[k + 3] =
          ((column[k + 3] - l0[k + 3] * t[c][0]) - l1[k + 3] * t[c][1]) - l2[k + 3] * t[c][2];
      t[c][3] = column[k + 3];
    }
    if (count == 2) {
      for (int i = k + 4; i <= n; ++i) {
        first[i] = (((first[i] - l0[i] * t[0][0]) - l1[i] * t[0][1]) - l2[i] * t[0][2]) -
                   l3[i] * t[0][3];
        second[i] = (((second[i] - l0[i] * t[1][0]) - l1[i] * t[1][1]) - l2[i] * t[1][2]) -
                    l3[i] * t[1][3];
      }
    } else {
      for (int i = k + 4; i <= n; ++i) {
        first[i] = (((first[i] - l0[i] * t[0][0]) - l1[i] * t[0][1]) - l2[i] * t[0][2]) -
                   l3[i] * t[0][3];
      }
    }
  }
  for (; k < j; ++k) {
    const double* multipliers = a.Column(k);
    for (int c = 0; c < count; ++c) {
      double* column = columns[c];
      const double t = column[k];
      for (int i = k + 1; i <= n; ++i) column[i] = column[i] - multipliers[i] * t;
    }
  }
}

}  // namespace

__attribute__((target_clones("avx2", "default")))
double LUDCMP(JacobianMatrix& a, int n, PivotTable& PivotOrder, Console& console,
              const EmptyRowNaming& rowText) {
  double parity = 1.0;
  if (n <= 0) return parity;  // nothing to factorise

  // Implicit scaling: each row's figure is taken relative to its largest
  // entry. The largest magnitudes are gathered column by column, which finds
  // the same values as a pass along each row.
  EquationVector big{};
  for (int j = 1; j <= n; ++j) {
    const double* column = a.Column(j);
    for (int i = 1; i <= n; ++i) {
      if (std::fabs(column[i]) > big[i]) big[i] = std::fabs(column[i]);
    }
  }
  EquationVector rowScale{};
  for (int i = 1; i <= n; ++i) {
    if (big[i] == 0.0) {  // the row's scale would be 1/0
      SingularMatrixStop(console, rowText ? rowText(i) : std::string());
    }
    rowScale[i] = 1.0 / big[i];
  }

  // Pivot search, row exchange and division of column j, once its
  // subtractions are done. The exchange is made at once in the columns up to
  // `touched`, those already at work; a later column takes the exchanges of
  // the columns before it, in order, just before its own work begins, which
  // leaves every entry where the exchange of whole rows would have put it.
  auto finishColumn = [&](int j, int touched) {
    double* column = a.Column(j);
    // The pivot is the first row with the largest figure (a figure that is
    // not a number never wins); without any positive figure it stays on the
    // diagonal.
    double best = 0.0;
    int pivot = j;
    for (int i = j; i <= n; ++i) {
      const double figure = rowScale[i] * std::fabs(column[i]);
      if (figure > best) {
        best = figure;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int c = 1; c <= touched; ++c) std::swap(a(pivot, c), a(j, c));
      parity = -parity;
      rowScale[pivot] = rowScale[j];
    }
    PivotOrder[j] = pivot;
    if (j != n) {
      if (column[j] == 0.0) column[j] = TinyPivot;
      const double factor = 1.0 / column[j];
      for (int i = j + 1; i <= n; ++i) column[i] = column[i] * factor;
    }
  };

  // Columns are taken two at a time: the steps before the first of them
  // serve both in one pass over the multipliers. A row exchange moves an
  // entry of the second column together with the multipliers it has used,
  // so each entry still receives exactly its own products in its own order.
  auto takeEarlierExchanges = [&](double* column, int j) {
    for (int k = 1; k < j; ++k) {
      if (PivotOrder[k] != k) std::swap(column[k], column[PivotOrder[k]]);
    }
  };

  int j = 1;
  for (; j + 1 <= n; j += 2) {
    double* first = a.Column(j);
    double* second = a.Column(j + 1);
    takeEarlierExchanges(first, j);
    takeEarlierExchanges(second, j);
    EliminateBefore(a, first, second, j, n);
    finishColumn(j, j + 1);
    // Step j of the second column, with the multipliers just made.
    const double t = second[j];
    for (int i = j + 1; i <= n; ++i) second[i] = second[i] - first[i] * t;
    finishColumn(j + 1, j + 1);
  }
  if (j == n) {
    takeEarlierExchanges(a.Column(j), j);
    EliminateBefore(a, a.Column(j), nullptr, j, n);
    finishColumn(j, j);
  }
  if (a(n, n) == 0.0) a(n, n) = TinyPivot;
  return parity;
}

void LUSOLVE(const JacobianMatrix& a, int n, const PivotTable& PivotOrder, EquationVector& b) {
  // Forward pass, unscrambling the permutation; leading zeros subtract
  // nothing. An exchange only involves entries not yet reached, so all are
  // made first; then each entry still receives its products in increasing
  // column order, column by column down the stored columns.
  for (int i = 1; i <= n; ++i) std::swap(b[PivotOrder[i]], b[i]);
  int first = 1;
  while (first <= n && b[first] == 0.0) ++first;
  for (int j = first; j < n; ++j) {
    const double* column = a.Column(j);
    const double t = b[j];
    for (int i = j + 1; i <= n; ++i) b[i] = b[i] - column[i] * t;
  }
  // Back substitution; the factorisation leaves no zero on the diagonal.
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum = sum - a(i, j) * b[j];
    b[i] = sum / a(i, i);
  }
}

}  // namespace tevo
