// KLU's factors of the full model's Jacobian: the symbolic analysis once per
// pattern, then a numeric refactorisation per Newton step on the pivot order
// of the last full factorisation while its condition estimate holds up. The
// analysis of a pattern may be shared by the factors of solves on several
// threads, each with factors of its own: KLU reads it, but a full
// factorisation also records its factors' sizes in it, as the estimate for
// the next, so those take turns.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace tevo::flow {

// KLU's symbolic analysis (ordering) of one compressed-column pattern.
class KluAnalysis {
 public:
  // Analyses the pattern (columnStart, row of size columns), which must
  // stay as it is for the life of this object, in the given order of
  // elimination of its columns (and rows).
  KluAnalysis(int size, const std::vector<int>& columnStart, const std::vector<int>& row,
              const std::vector<int>& order);
  ~KluAnalysis();
  KluAnalysis(const KluAnalysis&) = delete;
  KluAnalysis& operator=(const KluAnalysis&) = delete;

 private:
  friend class KluFactors;
  struct Symbolic;
  std::unique_ptr<Symbolic> symbolic_;
  mutable std::mutex factoring_;  // held by a full factorisation
  int size_;
  int* columnStart_;
  int* row_;
};

class KluFactors {
 public:
  // Analyses the pattern for these factors alone; as KluAnalysis.
  KluFactors(int size, const std::vector<int>& columnStart, const std::vector<int>& row,
             const std::vector<int>& order);
  // Factors on a shared analysis, which must outlive them.
  explicit KluFactors(const KluAnalysis& analysis);
  ~KluFactors();
  KluFactors(const KluFactors&) = delete;
  KluFactors& operator=(const KluFactors&) = delete;

  // Factorises the values of the pattern; false for a singular matrix.
  bool Factorise(std::vector<double>& value);
  // b := the solution of J x = b.
  void Solve(std::vector<double>& b);
  // The same for count right-hand sides, one after another in b.
  void Solve(double* b, int count);
  int Factorisations() const { return factorisations_; }

 private:
  struct Klu;
  std::unique_ptr<KluAnalysis> own_;  // null on a shared analysis
  const KluAnalysis& analysis_;
  std::unique_ptr<Klu> klu_;
  int factorisations_ = 0;
};

}  // namespace tevo::flow
