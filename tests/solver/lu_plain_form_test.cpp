// LUDCMP and LUSOLVE against the factorisation and the solve written as
// plain loops over a matrix kept by rows: the row scales, then column by
// column the upper part, the lower part with the pivot search, the exchange
// of whole rows and the division; every sum starts from its stored entry and
// subtracts its products one at a time in increasing index. On random and
// structured systems of 1 to 100 unknowns the factors, the pivot order, the
// parity and the solution must agree to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "solver/lu.h"
#include "support/bits.h"
#include "support/memory_device.h"

namespace tevo::testing {
namespace {

using PlainMatrix = std::vector<std::vector<double>>;  // [i][j], both from 1

double PlainLUDCMP(PlainMatrix& a, int n, std::vector<int>& PivotOrder) {
  double PivotParity = 1.0;
  std::vector<double> RowScale(n + 1);
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) {
      if (std::fabs(a[i][j]) > big) big = std::fabs(a[i][j]);
    }
    RowScale[i] = 1.0 / big;  // the systems here have no row of zeros
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k) sum = sum - a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int p = j;  // no positive figure: the pivot stays on the diagonal
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k) sum = sum - a[i][k] * a[k][j];
      a[i][j] = sum;
      const double figure = RowScale[i] * std::fabs(sum);
      if (figure > big) {
        big = figure;
        p = i;
      }
    }
    if (p != j) {
      for (int k = 1; k <= n; ++k) std::swap(a[p][k], a[j][k]);
      PivotParity = -PivotParity;
      RowScale[p] = RowScale[j];
    }
    PivotOrder[j] = p;
    if (j != n) {
      if (a[j][j] == 0.0) a[j][j] = TinyPivot;
      const double factor = 1.0 / a[j][j];
      for (int i = j + 1; i <= n; ++i) a[i][j] = a[i][j] * factor;
    }
  }
  if (a[n][n] == 0.0) a[n][n] = TinyPivot;
  return PivotParity;
}

void PlainLUSOLVE(const PlainMatrix& a, int n, const std::vector<int>& PivotOrder,
                  std::vector<double>& b) {
  int first = 0;
  for (int i = 1; i <= n; ++i) {
    const int p = PivotOrder[i];
    double sum = b[p];
    b[p] = b[i];
    if (first != 0) {
      for (int j = first; j < i; ++j) sum = sum - a[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum = sum - a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

// A small seeded source of draws (splitmix64), the same on every build.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int m) { return static_cast<int>(Next() % static_cast<std::uint64_t>(m)); }
  bool OneIn(int m) { return Below(m) == 0; }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-52 - 1.0; }  // [-1, 1)
  double PowerOfTwo(int low, int high) { return std::ldexp(1.0, low + Below(high - low + 1)); }

 private:
  std::uint64_t state_;
};

enum class Kind {
  Dense,          // entries in [-1, 1)
  WideRange,      // magnitudes from 2^-30 to 2^30
  SmallIntegers,  // -2..2: ties of the scaled figures, exact cancellations, zero pivots
  Sparse,         // a diagonal and few other entries, as in the Newton matrix
  ZeroColumns,    // some columns entirely zero: stand-in pivots
  RepeatedRows,   // rows that are others times a power of two: ties and zero pivots
  Permutation,    // one entry a row: an exchange in most columns
  SignedZeros,    // small integers whose zeros are negative zeros
};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Dense: return "Dense";
    case Kind::WideRange: return "WideRange";
    case Kind::SmallIntegers: return "SmallIntegers";
    case Kind::Sparse: return "Sparse";
    case Kind::ZeroColumns: return "ZeroColumns";
    case Kind::RepeatedRows: return "RepeatedRows";
    case Kind::Permutation: return "Permutation";
    case Kind::SignedZeros: return "SignedZeros";
  }
  return "?";
}

void PrintTo(Kind kind, std::ostream* os) { *os << KindName(kind); }

PlainMatrix MakeMatrix(Kind kind, int n, Draws& draw) {
  PlainMatrix a(n + 1, std::vector<double>(n + 1, 0.0));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      switch (kind) {
        case Kind::Dense:
        case Kind::ZeroColumns:
        case Kind::RepeatedRows: a[i][j] = draw.Unit(); break;
        case Kind::WideRange: a[i][j] = draw.Unit() * draw.PowerOfTwo(-30, 30); break;
        case Kind::SmallIntegers: a[i][j] = draw.Below(5) - 2; break;
        case Kind::Sparse:
          a[i][j] = i == j ? 4.0 + draw.Unit() : draw.OneIn(10) ? 8.0 * draw.Unit() : 0.0;
          break;
        case Kind::SignedZeros: {
          const double v = draw.Below(5) - 2;
          a[i][j] = v == 0.0 ? -0.0 : v;
          break;
        }
        case Kind::Permutation: break;
      }
    }
  }
  if (kind == Kind::ZeroColumns && n > 1) {
    for (int c = 0, count = 1 + draw.Below(1 + n / 8); c < count; ++c) {
      const int j = 1 + draw.Below(n);
      for (int i = 1; i <= n; ++i) a[i][j] = 0.0;
    }
  }
  if (kind == Kind::RepeatedRows) {
    for (int i = 2; i <= n; ++i) {
      if (!draw.OneIn(3)) continue;
      const int from = 1 + draw.Below(i - 1);
      const double scale = (draw.OneIn(2) ? -1.0 : 1.0) * draw.PowerOfTwo(-3, 3);
      for (int j = 1; j <= n; ++j) a[i][j] = a[from][j] * scale;
    }
  }
  if (kind == Kind::Permutation) {
    std::vector<int> column(n + 1);
    for (int i = 1; i <= n; ++i) column[i] = i;
    for (int i = n; i > 1; --i) std::swap(column[i], column[1 + draw.Below(i)]);
    for (int i = 1; i <= n; ++i) a[i][column[i]] = draw.Unit() * draw.PowerOfTwo(-4, 4);
  }
  // A row of zeros stops the run before any factor is made; give it an entry.
  for (int i = 1; i <= n; ++i) {
    bool zero = true;
    for (int j = 1; j <= n; ++j) zero = zero && a[i][j] == 0.0;
    if (zero) a[i][1 + draw.Below(n)] = 1.0;
  }
  return a;
}

// Right-hand sides with and without leading zeros once permuted, and zero
// entries of either sign.
std::vector<double> MakeRightHandSide(int n, Draws& draw) {
  std::vector<double> b(n + 1, 0.0);
  const int form = draw.Below(4);
  for (int i = 1; i <= n; ++i) {
    switch (form) {
      case 0: b[i] = draw.Unit(); break;
      case 1: b[i] = draw.OneIn(4) ? draw.Unit() : draw.OneIn(2) ? 0.0 : -0.0; break;
      case 2: b[i] = i == n ? draw.Unit() : 0.0; break;
      case 3: b[i] = draw.OneIn(2) ? 0.0 : -0.0; break;
    }
  }
  return b;
}

constexpr int MaxUnknowns = 100;
constexpr int SystemsPerSize = 5;

class LuAgainstPlainForm : public ::testing::TestWithParam<Kind> {};

TEST_P(LuAgainstPlainForm, GivesTheSameBits) {
  const Kind kind = GetParam();
  MemoryDevice device;
  Console console(device);
  JacobianMatrix a;
  // What the structured systems are there for must occur in them.
  bool standInPivot = false;
  bool exchange = false;
  for (int n = 1; n <= MaxUnknowns; ++n) {
    for (int s = 0; s < SystemsPerSize; ++s) {
      const std::uint64_t seed =
          static_cast<std::uint64_t>(static_cast<int>(kind) * 1000000 + n * 100 + s);
      Draws draw(seed);
      PlainMatrix plain = MakeMatrix(kind, n, draw);
      std::vector<double> plainB = MakeRightHandSide(n, draw);
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) a(i, j) = plain[i][j];
      }
      EquationVector b{};
      for (int i = 1; i <= n; ++i) b[i] = plainB[i];

      std::vector<int> plainPivots(n + 1);
      const double plainParity = PlainLUDCMP(plain, n, plainPivots);
      PlainLUSOLVE(plain, n, plainPivots, plainB);
      for (int j = 1; j <= n; ++j) {
        standInPivot = standInPivot || plain[j][j] == TinyPivot;
        exchange = exchange || plainPivots[j] != j;
      }
      PivotTable pivots{};
      const double parity = LUDCMP(a, n, pivots, console);
      LUSOLVE(a, n, pivots, b);

      const std::string where =
          std::string(KindName(kind)) + ", " + std::to_string(n) + " unknowns, seed " +
          std::to_string(seed) + ": ";
      ASSERT_TRUE(SameBits(parity, plainParity)) << where << "parity " << parity;
      for (int j = 1; j <= n; ++j) {
        ASSERT_EQ(pivots[j], plainPivots[j]) << where << "pivot of column " << j;
      }
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
          ASSERT_TRUE(SameBits(a(i, j), plain[i][j]))
              << where << "factor (" << i << ", " << j << ") " << BitText(a(i, j))
              << ", plainly " << BitText(plain[i][j]);
        }
      }
      for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(SameBits(b[i], plainB[i]))
            << where << "solution " << i << " " << BitText(b[i]) << ", plainly "
            << BitText(plainB[i]);
      }
    }
  }
  EXPECT_EQ(device.out, "");
  EXPECT_TRUE(exchange);
  if (kind == Kind::SmallIntegers || kind == Kind::ZeroColumns || kind == Kind::RepeatedRows ||
      kind == Kind::SignedZeros) {
    EXPECT_TRUE(standInPivot);
  }
}

INSTANTIATE_TEST_SUITE_P(, LuAgainstPlainForm,
                         ::testing::Values(Kind::Dense, Kind::WideRange, Kind::SmallIntegers,
                                           Kind::Sparse, Kind::ZeroColumns, Kind::RepeatedRows,
                                           Kind::Permutation, Kind::SignedZeros),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(KindName(info.param));
                         });

}  // namespace
}  // namespace tevo::testing
