// The Newton-Raphson load flow of the full model: the polar mismatch
// equations of {Ybus, Sbus, V, bus kinds}, on a Jacobian of fixed
// compressed-column pattern factorised by buses (KLU where that cannot be
// done without pivoting), with a backtracking line
// search. It returns a status and never touches the console; progress goes
// to an observer.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "flow/bus_block_factors.h"
#include "flow/jacobian_pattern.h"
#include "flow/klu_factors.h"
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

// The Newton system of one admittance pattern and one set of bus kinds:
// its Jacobian pattern, the structure of its factors by buses and KLU's
// analysis of it (for a Jacobian the buses' factors cannot take without
// pivoting), made once and then shared,
// read-only, by the solves on it (of any thread), such as those of the
// outages of a network whose admittance values change but not its pattern.
class NewtonSystem {
 public:
  NewtonSystem(const grid::AdmittanceMatrix& ybus, std::span<const BusKind> kind);
  NewtonSystem(const NewtonSystem&) = delete;
  NewtonSystem& operator=(const NewtonSystem&) = delete;
  // True where a solve with these bus kinds has this system.
  bool Fits(std::span<const BusKind> kind) const;
  const JacobianPattern& Pattern() const { return pattern_; }
  const BusBlockAnalysis& Blocks() const { return blocks_; }
  // KLU's analysis, made on the first call (of any thread): most solves
  // never need it.
  const KluAnalysis& Analysis() const;

 private:
  std::vector<BusKind> kind_;
  JacobianPattern pattern_;
  BusBlockAnalysis blocks_;
  mutable std::once_flag analysed_;
  mutable std::unique_ptr<KluAnalysis> analysis_;
};

// The Newton systems of one admittance pattern for each set of bus kinds
// that a caller's solves meet, kept across them (a scenario loop, whose
// reactive limits' rounds change the kinds): each is made on the first
// solve that needs it and then shared, read-only, by the solves of any
// thread. A solve on another pattern drops those kept.
class NewtonSystems {
 public:
  // The system of ybus's pattern and these kinds, kept or made now.
  std::shared_ptr<const NewtonSystem> For(const grid::AdmittanceMatrix& ybus,
                                          std::span<const BusKind> kind);
  int Made() const { return made_; }  // systems made so far

 private:
  std::mutex mutex_;
  std::vector<int> columnStart_, row_;  // the admittance pattern of those kept
  std::vector<std::shared_ptr<const NewtonSystem>> kept_;  // the latest last
  std::atomic<int> made_ = 0;
};

// Solves from v (|V| and angles of the swing and generator buses held as
// given) and leaves the last iterate in v.
FlowStatus SolveNewton(const FlowProblem& problem, std::vector<Complex>& v,
                       const FlowSettings& settings, FlowObserver* observer = nullptr);
// The same on a system made for the problem's admittance pattern and kinds.
FlowStatus SolveNewton(const FlowProblem& problem, const NewtonSystem& system,
                       std::vector<Complex>& v, const FlowSettings& settings,
                       FlowObserver* observer = nullptr);

// The Jacobian's values at v, in the system's pattern.
std::vector<double> JacobianAt(const FlowProblem& problem, const NewtonSystem& system,
                               std::vector<Complex> v);

// The solution of J x = b for one Jacobian held fixed over the steps of a
// chord iteration.
class FixedJacobian {
 public:
  virtual ~FixedJacobian() = default;
  // b := x; false where it cannot be solved.
  virtual bool Solve(std::vector<double>& b) = 0;
};

// The chord iteration: Newton's, but each step solved with one fixed
// Jacobian, updated by Broyden's good rule from the steps taken, and taken
// whole. It converges fast from a start near the solution with the
// Jacobian of that start, such as an outage's from the base case; it stops,
// not converged, at a step that does not at least halve the largest
// mismatch, where Newton's own steps do better.
FlowStatus SolveChord(const FlowProblem& problem, const JacobianPattern& pattern,
                      FixedJacobian& fixed, std::vector<Complex>& v, const FlowSettings& settings);

}  // namespace tevo::flow
