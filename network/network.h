// Network: all tables of one load-flow case, filled once by the reader and
// updated in place by each later stage. Tables are indexed from 1 (entry 0 is
// unused) and have fixed capacities; only the leading part in use is touched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/complex.h"
#include "network/settings.h"

namespace tevo {

inline constexpr int MaxNameLength = 20;

// A square matrix of fixed capacity on the heap, indexed (row, column) from 1.
// It is allocated once, when the network is created, and never resized. It
// is stored row by row, or column by column where the work runs down the
// columns (the Newton matrix, which the factorisation eliminates column by
// column); the indices mean the same either way.
enum class MatrixStorage { ByRow, ByColumn };

template <typename T, int N, MatrixStorage Storage = MatrixStorage::ByRow>
class SquareMatrix {
 public:
  SquareMatrix() : cells_(new T[Size]()) {}
  T& operator()(int r, int c) { return cells_[Index(r, c)]; }
  const T& operator()(int r, int c) const { return cells_[Index(r, c)]; }
  static constexpr int Capacity() { return N; }

  // Column c of a matrix stored by columns, contiguous and indexed from 1
  // like the rows: Column(c)[r] is entry (r, c).
  T* Column(int c)
    requires(Storage == MatrixStorage::ByColumn)
  {
    return cells_.get() + static_cast<std::size_t>(c - 1) * (N + 1);
  }
  const T* Column(int c) const
    requires(Storage == MatrixStorage::ByColumn)
  {
    return cells_.get() + static_cast<std::size_t>(c - 1) * (N + 1);
  }

 private:
  // A column keeps a spare cell in front, so that its rows count from 1.
  static constexpr std::size_t Size =
      static_cast<std::size_t>(N) * (Storage == MatrixStorage::ByRow ? N : N + 1);
  static std::size_t Index(int r, int c) {
    if constexpr (Storage == MatrixStorage::ByRow) {
      return static_cast<std::size_t>(r - 1) * N + static_cast<std::size_t>(c - 1);
    } else {
      return static_cast<std::size_t>(c - 1) * (N + 1) + static_cast<std::size_t>(r);
    }
  }
  std::unique_ptr<T[]> cells_;
};

using AdmittanceMatrix = SquareMatrix<Complex, MaxBus>;
using PositionTable = SquareMatrix<double, MaxBus>;
using JacobianMatrix = SquareMatrix<double, MaxEq, MatrixStorage::ByColumn>;

template <typename T>
using BusTable = std::array<T, MaxBus + 1>;
template <typename T>
using LinkTable = std::array<T, MaxLink + 1>;

struct LinkFlowRecord {
  Complex Sij;  // power entering the link from its first bus
  Complex Sji;  // power entering the link from its second bus
};

struct Network {
  // Constructing a Network allocates the four large matrices (in the order
  // Ybus, Jacobian, CosTable, SinTable); std::bad_alloc reports a failure.
  Network() = default;
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // Scalars.
  int NBus = 0;
  int NLink = 0;
  bool ReviewFlag = false;
  std::string ProblemName;
  int SwingBus = 0;
  double SwingAngle = 0.0;  // degrees; applied only to the printed angles
  int NumGen = 0;           // generator buses other than the swing bus
  int NewtonIter = 0;       // sweep count of Gauss-Seidel, then Newton steps
  int Factorisations = 0;    // of the Newton matrix, for --timings
  double ConvergeNorm = 0.0;
  // The largest mismatch of one equation where ConvergeNorm was taken, and
  // its bus (0 before the first step).
  double LargestMismatch = 0.0;
  int LargestMismatchBus = 0;
  Complex Losses;

  // Bus tables, indexed by bus number.
  BusTable<std::string> BusName;
  BusTable<Complex> Sspec{};
  BusTable<Complex> V{};
  BusTable<double> Vmag{};
  BusTable<double> Vang{};  // degrees
  BusTable<double> Pcalc{};
  BusTable<double> Qcalc{};
  BusTable<Complex> Ibus{};

  // Solution order: BusOrder[p] is the bus at position p (1 = swing bus,
  // 2..NumGen+1 generator buses, the rest load buses).
  BusTable<int> BusOrder{};

  // Link tables, indexed by link number.
  LinkTable<std::string> LinkName;
  LinkTable<int> LinkFrom{};
  LinkTable<int> LinkTo{};
  LinkTable<double> LinkR{};
  LinkTable<double> LinkX{};
  LinkTable<double> LinkB{};
  LinkTable<Complex> LinkShunt{};   // 0 + jB, the charging at each end
  LinkTable<Complex> LinkSeries{};  // -1/(R + jX), the link's own series term
  LinkTable<LinkFlowRecord> LinkFlow{};

  // Large matrices, allocated once.
  AdmittanceMatrix Ybus;   // by bus numbers
  JacobianMatrix Jacobian; // by equation and unknown of the Newton system
  PositionTable CosTable;  // by solution positions
  PositionTable SinTable;  // by solution positions

  // State of the Gauss-Seidel relaxation generator: 0 at start, never seeded.
  std::uint32_t RandomState = 0;

  // How the solution was reached, for the result files: the voltage change of
  // every Gauss-Seidel sweep and the mismatch norm of every Newton step, in
  // order (NewtonIter alone cannot tell them: a stall sets it to the limit).
  std::vector<double> SweepChange;
  std::vector<double> StepNorm;
};

}  // namespace tevo
