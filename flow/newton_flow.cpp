#include "flow/newton_flow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "flow/held_factors.h"

namespace tevo::flow {

namespace {

// The line search halves a step that does not lower the mismatch's norm at
// most this many times; the last trial is then taken as it is.
constexpr int MaxHalvings = 10;

// The working state of one solve, allocated once before the iteration.
struct Workspace {
  std::vector<double> vm, va;        // the unknowns' polar form, per bus
  std::vector<double> vmStart, vaStart;
  std::vector<Complex> current;      // Ybus V
  std::vector<Complex> power;        // V conj(Ybus V)
  std::vector<double> mismatch;      // per equation
  std::vector<double> step;
  std::vector<double> jacobian;      // values in the pattern
};

void SetVoltages(const Workspace& w, std::vector<Complex>& v) {
  for (std::size_t k = 0; k < v.size(); ++k) {
    v[k] = Complex(w.vm[k] * std::cos(w.va[k]), w.vm[k] * std::sin(w.va[k]));
  }
}

// The injections of v and the mismatch of each equation; returns the sum of
// squares of the mismatches and sets largest to the largest magnitude (NaN
// where a mismatch is not finite).
double EvaluateMismatch(const FlowProblem& problem, const JacobianPattern& J,
                        const std::vector<Complex>& v, Workspace& w, double& largest) {
  grid::MultiplyAdmittance(problem.ybus, v, w.current);
  double sum = 0.0;
  largest = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    w.power[i] = v[i] * std::conj(w.current[i]);
    const Complex f = w.power[i] - problem.sbus[i];
    if (const int p = J.angleIndex[i]; p >= 0) {
      w.mismatch[static_cast<std::size_t>(p)] = f.real();
      sum += f.real() * f.real();
      largest = std::fmax(largest, std::fabs(f.real()));
    }
    if (const int q = J.magnitudeIndex[i]; q >= 0) {
      w.mismatch[static_cast<std::size_t>(q)] = f.imag();
      sum += f.imag() * f.imag();
      largest = std::fmax(largest, std::fabs(f.imag()));
    }
  }
  if (!std::isfinite(sum)) largest = std::nan("");
  return sum;
}

// The Jacobian's values at v, from the injections EvaluateMismatch left:
// with a = V_i conj(Y_ik V_k), dS_i/dθ_k = -j a and dS_i/d|V_k| = a/|V_k|,
// and on the diagonal j S_k and S_k/|V_k| besides.
void BuildJacobian(const FlowProblem& problem, const JacobianPattern& J,
                   const std::vector<Complex>& v, Workspace& w) {
  const grid::AdmittanceMatrix& y = problem.ybus;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const bool angle = J.angleIndex[k] >= 0;
    const bool magnitude = J.magnitudeIndex[k] >= 0;
    if (!angle && !magnitude) continue;
    const Complex vk = v[k];
    const double inverseVm = 1.0 / w.vm[k];
    const int diagonal = y.diagonal[k];
    for (int e = y.columnStart[k]; e < y.columnStart[k + 1]; ++e) {
      const std::size_t s = static_cast<std::size_t>(e);
      const std::size_t i = static_cast<std::size_t>(y.row[s]);
      Complex a = v[i] * std::conj(y.value[s] * vk);
      Complex dAngle(a.imag(), -a.real());
      if (e == diagonal) {
        const Complex sk = w.power[k];
        dAngle += Complex(-sk.imag(), sk.real());
        a += sk;
      }
      const Complex dMagnitude = a * inverseVm;
      if (angle) {
        if (J.pAngle[s] >= 0) w.jacobian[static_cast<std::size_t>(J.pAngle[s])] = dAngle.real();
        if (J.qAngle[s] >= 0) w.jacobian[static_cast<std::size_t>(J.qAngle[s])] = dAngle.imag();
      }
      if (magnitude) {
        if (J.pMagnitude[s] >= 0) w.jacobian[static_cast<std::size_t>(J.pMagnitude[s])] = dMagnitude.real();
        if (J.qMagnitude[s] >= 0) w.jacobian[static_cast<std::size_t>(J.qMagnitude[s])] = dMagnitude.imag();
      }
    }
  }
}

// x := start + alpha * step, for every unknown.
void TakeStep(const JacobianPattern& J, Workspace& w, double alpha) {
  for (std::size_t k = 0; k < w.vm.size(); ++k) {
    if (const int a = J.angleIndex[k]; a >= 0) {
      w.va[k] = w.vaStart[k] + alpha * w.step[static_cast<std::size_t>(a)];
    }
    if (const int m = J.magnitudeIndex[k]; m >= 0) {
      w.vm[k] = w.vmStart[k] + alpha * w.step[static_cast<std::size_t>(m)];
    }
  }
}

}  // namespace

NewtonSystem::NewtonSystem(const grid::AdmittanceMatrix& ybus, std::span<const BusKind> kind)
    : kind_(kind.begin(), kind.end()),
      pattern_(FindJacobianPattern(ybus, kind)),
      blocks_(ybus, pattern_) {}

const KluAnalysis& NewtonSystem::Analysis() const {
  std::call_once(analysed_, [this] {
    analysis_ = std::make_unique<KluAnalysis>(pattern_.size, pattern_.columnStart, pattern_.row,
                                              pattern_.eliminationOrder);
  });
  return *analysis_;
}

bool NewtonSystem::Fits(std::span<const BusKind> kind) const {
  return std::equal(kind.begin(), kind.end(), kind_.begin(), kind_.end());
}

namespace {

// A scenario loop with reactive limits meets a few sets of bus kinds; beyond
// this many the oldest is dropped.
constexpr std::size_t KeptSystems = 8;

}  // namespace

std::shared_ptr<const NewtonSystem> NewtonSystems::For(const grid::AdmittanceMatrix& ybus,
                                                       std::span<const BusKind> kind) {
  {
    const std::lock_guard lock(mutex_);
    if (ybus.columnStart != columnStart_ || ybus.row != row_) {
      kept_.clear();
      columnStart_ = ybus.columnStart;
      row_ = ybus.row;
    }
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (!(*it)->Fits(kind)) continue;
      std::shared_ptr<const NewtonSystem> found = *it;
      kept_.erase(it);
      kept_.push_back(found);
      return found;
    }
  }
  // Made outside the lock: the analysis is the costly part.
  auto made = std::make_shared<const NewtonSystem>(ybus, kind);
  ++made_;
  const std::lock_guard lock(mutex_);
  if (ybus.columnStart == columnStart_ && ybus.row == row_) {
    if (kept_.size() == KeptSystems) kept_.erase(kept_.begin());
    kept_.push_back(made);
  }
  return made;
}

FlowStatus SolveNewton(const FlowProblem& problem, std::vector<Complex>& v,
                       const FlowSettings& settings, FlowObserver* observer) {
  const NewtonSystem system(problem.ybus, problem.kind);
  return SolveNewton(problem, system, v, settings, observer);
}

namespace {

// A chord iteration goes on while each step at least halves the largest
// mismatch; slower than that, Newton's own steps do better.
constexpr double ChordContraction = 0.5;

void Prepare(const JacobianPattern& J, const std::vector<Complex>& v, Workspace& w) {
  const std::size_t n = v.size();
  const std::size_t size = static_cast<std::size_t>(J.size);
  w.vm.resize(n);
  w.va.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    w.vm[k] = std::abs(v[k]);
    w.va[k] = std::arg(v[k]);
  }
  w.vmStart = w.vm;
  w.vaStart = w.va;
  w.current.resize(n);
  w.power.resize(n);
  w.mismatch.resize(size);
  w.step.resize(size);
  w.jacobian.assign(J.row.size(), 0.0);
}

// The iteration from v: solveStep sets each step from the mismatch (false
// where the system cannot be solved), and a line search follows, or for a
// chord iteration the full step alone.
template <typename SolveStep>
FlowStatus Iterate(const FlowProblem& problem, const JacobianPattern& J, std::vector<Complex>& v,
                   const FlowSettings& settings, FlowObserver* observer, Workspace& w, bool chord,
                   SolveStep solveStep) {
  FlowStatus status;
  double largest = 0.0;
  double norm = EvaluateMismatch(problem, J, v, w, largest);
  status.history.push_back(largest);
  for (;;) {
    if (std::isnan(largest)) {
      status.outcome = FlowOutcome::NotFinite;
      break;
    }
    if (largest <= settings.tolerance) {
      status.outcome = FlowOutcome::Converged;
      break;
    }
    if (status.iterations >= settings.maxIterations) {
      status.outcome = FlowOutcome::IterationLimit;
      break;
    }
    if (!solveStep()) {
      status.outcome = FlowOutcome::Singular;
      break;
    }
    w.vmStart = w.vm;
    w.vaStart = w.va;
    // The full step is taken where it lowers the mismatch's norm, which
    // costs no evaluation beyond the one the next step needs anyway.
    const double before = largest;
    double alpha = 1.0;
    for (int halving = 0;; ++halving) {
      TakeStep(J, w, alpha);
      SetVoltages(w, v);
      double trialLargest = 0.0;
      const double trial = EvaluateMismatch(problem, J, v, w, trialLargest);
      if (trial < norm || halving == (chord ? 0 : MaxHalvings) || std::isnan(trialLargest)) {
        norm = trial;
        largest = trialLargest;
        break;
      }
      alpha *= 0.5;
    }
    ++status.iterations;
    status.history.push_back(largest);
    if (observer != nullptr) observer->NewtonStep(status.iterations, largest);
    if (chord && !(largest <= ChordContraction * before) && largest > settings.tolerance) {
      status.outcome = FlowOutcome::IterationLimit;
      break;
    }
  }
  status.mismatch = largest;
  return status;
}

// The Newton step's solve: on the factors by buses while they hold, and on
// KLU's, which pivot, from a Jacobian where they do not (a poor pivot block,
// or a solution that leaves more than a trace of the right-hand side unmet)
// to the end of the solve. The two give the same steps to rounding; the
// buses' factors cost a half (two doubles a register) to a third (four) of
// KLU's instructions on a network's Jacobian.
class NewtonFactors {
 public:
  explicit NewtonFactors(const NewtonSystem& system)
      : system_(system), pattern_(system.Pattern()), blocks_(system.Blocks()) {}

  // x := the solution of J y = x for these values of the pattern.
  bool Solve(std::vector<double>& jacobian, std::vector<double>& x) {
    if (onBlocks_) {
      if (blocks_.Factorise(jacobian)) {
        ++blockFactorisations_;
        rhs_ = x;
        blocks_.Solve(x);
        if (Holds(jacobian, x)) return true;
        x = rhs_;
      }
      onBlocks_ = false;
    }
    if (klu_ == nullptr) klu_ = std::make_unique<KluFactors>(system_.Analysis());
    if (!klu_->Factorise(jacobian)) return false;
    klu_->Solve(x);
    return true;
  }
  int Factorisations() const {
    return blockFactorisations_ + (klu_ != nullptr ? klu_->Factorisations() : 0);
  }

 private:
  bool Holds(const std::vector<double>& jacobian, const std::vector<double>& x) {
    return SolvesWithin(pattern_, jacobian, x.data(), rhs_, residual_);
  }

  const NewtonSystem& system_;
  const JacobianPattern& pattern_;
  BusBlockFactors blocks_;
  std::unique_ptr<KluFactors> klu_;
  bool onBlocks_ = true;
  int blockFactorisations_ = 0;
  std::vector<double> rhs_, residual_;
};

}  // namespace

FlowStatus SolveNewton(const FlowProblem& problem, const NewtonSystem& system,
                       std::vector<Complex>& v, const FlowSettings& settings,
                       FlowObserver* observer) {
  const JacobianPattern& J = system.Pattern();
  Workspace w;
  Prepare(J, v, w);
  NewtonFactors factors(system);
  FlowStatus status = Iterate(problem, J, v, settings, observer, w, false, [&] {
    BuildJacobian(problem, J, v, w);
    for (std::size_t r = 0; r < w.step.size(); ++r) w.step[r] = -w.mismatch[r];
    return factors.Solve(w.jacobian, w.step);
  });
  status.factorisations = factors.Factorisations();
  return status;
}

FlowStatus SolveChord(const FlowProblem& problem, const JacobianPattern& J, FixedJacobian& fixed,
                      std::vector<Complex>& v, const FlowSettings& settings) {
  Workspace w;
  Prepare(J, v, w);
  // Broyden's good update of the fixed Jacobian by each step taken whole,
  // kept as the steps themselves: z = -J0^-1 F, then
  // z += s_{j+1} (s_j . z)/|s_j|^2 over the earlier steps, and the step is
  // z / (1 - s_last . z/|s_last|^2).
  std::vector<std::vector<double>> steps;
  std::vector<double> squares;
  const auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
  };
  return Iterate(problem, J, v, settings, nullptr, w, true, [&] {
    std::vector<double>& z = w.step;
    for (std::size_t r = 0; r < z.size(); ++r) z[r] = -w.mismatch[r];
    if (!fixed.Solve(z)) return false;
    for (std::size_t j = 0; j + 1 < steps.size(); ++j) {
      const double c = dot(steps[j], z) / squares[j];
      for (std::size_t r = 0; r < z.size(); ++r) z[r] += c * steps[j + 1][r];
    }
    if (!steps.empty()) {
      const double d = 1.0 - dot(steps.back(), z) / squares.back();
      if (!(std::fabs(d) > 1e-12)) return false;
      for (double& x : z) x /= d;
    }
    steps.push_back(z);
    squares.push_back(dot(z, z));
    return squares.back() > 0.0;
  });
}

std::vector<double> JacobianAt(const FlowProblem& problem, const NewtonSystem& system,
                               std::vector<Complex> v) {
  const JacobianPattern& J = system.Pattern();
  Workspace w;
  Prepare(J, v, w);
  double largest = 0.0;
  EvaluateMismatch(problem, J, v, w, largest);
  BuildJacobian(problem, J, v, w);
  return w.jacobian;
}

}  // namespace tevo::flow
