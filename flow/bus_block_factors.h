// An LU factorisation of the Newton system by buses: the system as a matrix
// of 2×2 blocks, one block row and column per bus (its P and Q equations,
// its angle and magnitude unknowns; a missing unknown of a generator or
// swing bus an identity row and column), eliminated in the buses'
// minimum-degree order with each diagonal block as its pivot. The block
// pattern is the admittance matrix's, symmetric, so its fill is found once
// from the elimination tree, and a factorisation is dense 2×2 arithmetic on
// a fixed structure, with none of a general sparse LU's search for pivots.
// That holds only while every pivot block stays well conditioned, as it does
// for a network's Jacobian near a load-flow solution; a factorisation that
// meets a poor pivot says so, and its caller turns to a pivoting LU.
#pragma once

#include <vector>

#include "flow/jacobian_pattern.h"
#include "grid/admittance_matrix.h"

namespace tevo::flow {

// A 2×2 block [[a, b], [c, d]] as the four doubles {a, b, c, d}, which g++
// and clang++ keep in one vector register where the processor has 256-bit
// ones, and in two otherwise.
using Double4 = double __attribute__((vector_size(32)));
struct alignas(32) Block2 {
  Double4 v;
};

// The structure of the factors, shared read-only by the factorisations of
// any thread on one Jacobian pattern.
class BusBlockAnalysis {
 public:
  BusBlockAnalysis(const grid::AdmittanceMatrix& ybus, const JacobianPattern& pattern);

 private:
  friend class BusBlockFactors;
  int size_ = 0;                    // buses
  std::vector<int> bus_;            // per position in the order: its bus
  // Per position k: the admittance entries of its column (Y(i, bus_[k]),
  // any i) with the position of i, and the entry of Y(bus_[k], i).
  std::vector<int> entryStart_, entry_, entryPosition_, transposed_;
  // Per position k: the positions j < k of row k of L (and of column k of
  // U), increasing, in one list.
  std::vector<int> factorStart_, factorPosition_;
  // The same entries by the other index: per position j, the positions
  // i > j of column j of L (and of row j of U), increasing; and per entry
  // of factorPosition_, its place in this list.
  std::vector<int> columnStart_, columnPosition_, placeInColumn_;
  // The Jacobian's values per admittance entry: as JacobianPattern's slots.
  const JacobianPattern& pattern_;
};

class BusBlockFactors {
 public:
  explicit BusBlockFactors(const BusBlockAnalysis& analysis);
  // Factorises the Jacobian's values (in its compressed-column pattern);
  // false where a pivot block is singular or too poorly conditioned to be
  // taken without pivoting.
  bool Factorise(const std::vector<double>& value);
  // b := the solution of J x = b (b by the pattern's unknowns).
  void Solve(std::vector<double>& b) { Solve(b.data()); }
  void Solve(double* b);

 private:
  const BusBlockAnalysis& analysis_;
  std::vector<Block2> lower_, upper_;  // L(i, j) and U(j, i), as columnPosition_
  std::vector<Block2> inversePivot_;   // U(k, k)^-1 per position
  std::vector<Block2> rowWork_, columnWork_;
  std::vector<double> vectorWork_;     // two per position
};

}  // namespace tevo::flow
