// KLU's factors of the full model's Jacobian: the symbolic analysis once per
// pattern, then a numeric refactorisation per Newton step on the pivot order
// of the last full factorisation while its condition estimate holds up.
#pragma once

#include <memory>
#include <vector>

namespace tevo::flow {

class KluFactors {
 public:
  // Analyses the pattern (columnStart, row of size columns), which must
  // stay as it is for the life of this object, in the given order of
  // elimination of its columns (and rows).
  KluFactors(int size, std::vector<int>& columnStart, std::vector<int>& row,
             std::vector<int>& order);
  ~KluFactors();
  KluFactors(const KluFactors&) = delete;
  KluFactors& operator=(const KluFactors&) = delete;

  // Factorises the values of the pattern; false for a singular matrix.
  bool Factorise(std::vector<double>& value);
  // b := the solution of J x = b.
  void Solve(std::vector<double>& b);
  // Drops the numeric factors, so that the next Factorise is a full one on
  // the kept analysis, as in a new object.
  void Restart();
  int Factorisations() const { return factorisations_; }

 private:
  struct Klu;
  std::unique_ptr<Klu> klu_;
  int size_;
  int* columnStart_;
  int* row_;
  int factorisations_ = 0;
};

}  // namespace tevo::flow
