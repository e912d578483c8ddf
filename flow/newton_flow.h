// The Newton-Raphson load flow of the full model: the polar mismatch
// equations of {Ybus, Sbus, V, bus kinds}, on a Jacobian of fixed
// compressed-column pattern factorised by KLU, with a backtracking line
// search. It returns a status and never touches the console; progress goes
// to an observer.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "grid/admittance_matrix.h"
#include "grid/grid.h"

namespace tevo::flow {

using grid::BusKind;
using grid::Complex;

struct FlowSettings {
  double tolerance = 1e-8;  // on the largest P or Q mismatch, per unit
  int maxIterations = 50;   // Newton steps per solve
};

enum class FlowOutcome { Converged, IterationLimit, Singular, NotFinite };

struct FlowStatus {
  FlowOutcome outcome = FlowOutcome::IterationLimit;
  int iterations = 0;            // Newton steps made
  int factorisations = 0;        // numeric factorisations of the Jacobian
  double mismatch = 0;           // the largest |P| or |Q| mismatch at the end
  std::vector<double> history;   // that mismatch at the start and after each step
  bool Converged() const { return outcome == FlowOutcome::Converged; }
};

// Told of each step as it is made; the driver adapts it to the console.
class FlowObserver {
 public:
  virtual ~FlowObserver() = default;
  virtual void NewtonStep(int step, double mismatch) { (void)step, (void)mismatch; }
  virtual void LimitRound(int round, int generatorsFixed) { (void)round, (void)generatorsFixed; }
};

struct FlowProblem {
  const grid::AdmittanceMatrix& ybus;
  std::span<const Complex> sbus;   // scheduled injections
  std::span<const BusKind> kind;   // per bus
};

// The Jacobian's pattern and KLU's symbolic analysis of it, kept by a caller
// that solves one case again and again (a scenario loop): each set of bus
// kinds on one admittance pattern is analysed once. A solve on another
// pattern drops what was kept. Solves on several threads may share one
// store: each takes an analysis out for its time and puts it back after.
// Every solve still begins with a full numeric factorisation, so it gives
// the bits of a solve without a store.
class NewtonAnalyses {
 public:
  struct Analysis;

  NewtonAnalyses();
  ~NewtonAnalyses();
  NewtonAnalyses(const NewtonAnalyses&) = delete;
  NewtonAnalyses& operator=(const NewtonAnalyses&) = delete;

  // An analysis of the Jacobian of ybus and kind, kept or made now.
  std::unique_ptr<Analysis> Take(const grid::AdmittanceMatrix& ybus, std::span<const BusKind> kind);
  // Keeps it for the next solve, unless the pattern changed meanwhile.
  void Give(const grid::AdmittanceMatrix& ybus, std::unique_ptr<Analysis> analysis);
  int Made() const { return made_; }  // analyses made so far

 private:
  bool SamePattern(const grid::AdmittanceMatrix& ybus) const;

  std::mutex mutex_;
  std::vector<int> columnStart_, row_;  // the admittance pattern of those kept
  std::vector<std::unique_ptr<Analysis>> kept_;  // the latest last
  std::atomic<int> made_ = 0;
};

// Solves from v (|V| and angles of the swing and generator buses held as
// given) and leaves the last iterate in v; with analyses, on the analysis
// kept there for these bus kinds.
FlowStatus SolveNewton(const FlowProblem& problem, std::vector<Complex>& v,
                       const FlowSettings& settings, FlowObserver* observer = nullptr,
                       NewtonAnalyses* analyses = nullptr);

}  // namespace tevo::flow
