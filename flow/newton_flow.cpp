#include "flow/newton_flow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "flow/jacobian_pattern.h"
#include "flow/klu_factors.h"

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

// A scenario loop with reactive limits meets a few sets of bus kinds; more
// than this many are analysed again.
constexpr std::size_t KeptAnalyses = 8;

}  // namespace

struct NewtonAnalyses::Analysis {
  std::vector<BusKind> kind;
  JacobianPattern J;
  KluFactors factors;
  Analysis(std::span<const BusKind> k, JacobianPattern pattern)
      : kind(k.begin(), k.end()),
        J(std::move(pattern)),
        factors(J.size, J.columnStart, J.row, J.eliminationOrder) {}
};

NewtonAnalyses::NewtonAnalyses() = default;
NewtonAnalyses::~NewtonAnalyses() = default;

bool NewtonAnalyses::SamePattern(const grid::AdmittanceMatrix& ybus) const {
  return ybus.columnStart == columnStart_ && ybus.row == row_;
}

std::unique_ptr<NewtonAnalyses::Analysis> NewtonAnalyses::Take(const grid::AdmittanceMatrix& ybus,
                                                               std::span<const BusKind> kind) {
  {
    const std::lock_guard lock(mutex_);
    if (!SamePattern(ybus)) {
      kept_.clear();
      columnStart_ = ybus.columnStart;
      row_ = ybus.row;
    }
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      if (std::ranges::equal((*it)->kind, kind)) {
        std::unique_ptr<Analysis> taken = std::move(*it);
        kept_.erase(std::next(it).base());
        taken->factors.Restart();
        return taken;
      }
    }
  }
  ++made_;
  return std::make_unique<Analysis>(kind, FindJacobianPattern(ybus, kind));
}

void NewtonAnalyses::Give(const grid::AdmittanceMatrix& ybus, std::unique_ptr<Analysis> analysis) {
  const std::lock_guard lock(mutex_);
  if (!SamePattern(ybus)) return;
  if (kept_.size() == KeptAnalyses) kept_.erase(kept_.begin());
  kept_.push_back(std::move(analysis));
}

FlowStatus SolveNewton(const FlowProblem& problem, std::vector<Complex>& v,
                       const FlowSettings& settings, FlowObserver* observer,
                       NewtonAnalyses* analyses) {
  // Without a caller's store, the analysis lives for this solve alone.
  std::unique_ptr<NewtonAnalyses::Analysis> analysis =
      analyses != nullptr
          ? analyses->Take(problem.ybus, problem.kind)
          : std::make_unique<NewtonAnalyses::Analysis>(problem.kind,
                                                       FindJacobianPattern(problem.ybus, problem.kind));
  const JacobianPattern& J = analysis->J;
  KluFactors& factors = analysis->factors;
  const int factorisedBefore = factors.Factorisations();
  const std::size_t n = v.size();
  const std::size_t size = static_cast<std::size_t>(J.size);
  Workspace w;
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
    BuildJacobian(problem, J, v, w);
    if (!factors.Factorise(w.jacobian)) {
      status.outcome = FlowOutcome::Singular;
      break;
    }
    for (std::size_t r = 0; r < size; ++r) w.step[r] = -w.mismatch[r];
    factors.Solve(w.step);
    w.vmStart = w.vm;
    w.vaStart = w.va;
    // The full step is taken where it lowers the mismatch's norm, which
    // costs no evaluation beyond the one the next step needs anyway.
    double alpha = 1.0;
    for (int halving = 0;; ++halving) {
      TakeStep(J, w, alpha);
      SetVoltages(w, v);
      double trialLargest = 0.0;
      const double trial = EvaluateMismatch(problem, J, v, w, trialLargest);
      if (trial < norm || halving == MaxHalvings || std::isnan(trialLargest)) {
        norm = trial;
        largest = trialLargest;
        break;
      }
      alpha *= 0.5;
    }
    ++status.iterations;
    status.history.push_back(largest);
    if (observer != nullptr) observer->NewtonStep(status.iterations, largest);
  }
  status.mismatch = largest;
  status.factorisations = factors.Factorisations() - factorisedBefore;
  if (analyses != nullptr) analyses->Give(problem.ybus, std::move(analysis));
  return status;
}

}  // namespace tevo::flow
