#include "flow/outages.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <thread>

#include "casefile/case_file_error.h"
#include "flow/outage_jacobian.h"

namespace tevo::flow {

namespace {

using grid::BusKind;
using grid::Grid;

// A value counts as past its limit beyond this margin (per unit, or a
// fraction of the rating), as the report counts the base case's, so that a
// generator bus held at its VMAX is not outside it by a rounding.
constexpr double ViolationMargin = 1e-6;

const char* KindName(OutageKind kind) { return kind == OutageKind::Branch ? "branch" : "generator"; }

std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The adjacency of the buses by the branches in service (a branch from a
// bus to itself joins nothing), each neighbour with its branch.
struct Adjacency {
  std::vector<int> start, bus, branch;
};

Adjacency JoinedBuses(const Grid& grid) {
  const std::size_t n = grid.buses.size();
  Adjacency a;
  a.start.assign(n + 1, 0);
  for (const grid::GridBranch& b : grid.branches) {
    if (!b.inService || b.from == b.to) continue;
    ++a.start[static_cast<std::size_t>(b.from) + 1];
    ++a.start[static_cast<std::size_t>(b.to) + 1];
  }
  for (std::size_t k = 0; k < n; ++k) a.start[k + 1] += a.start[k];
  a.bus.resize(static_cast<std::size_t>(a.start[n]));
  a.branch.resize(a.bus.size());
  std::vector<int> next(a.start.begin(), a.start.end() - 1);
  for (std::size_t e = 0; e < grid.branches.size(); ++e) {
    const grid::GridBranch& b = grid.branches[e];
    if (!b.inService || b.from == b.to) continue;
    for (const auto& [at, other] : {std::pair{b.from, b.to}, std::pair{b.to, b.from}}) {
      const std::size_t slot = static_cast<std::size_t>(next[static_cast<std::size_t>(at)]++);
      a.bus[slot] = other;
      a.branch[slot] = static_cast<int>(e);
    }
  }
  return a;
}

}  // namespace

std::vector<Outage> AllOutages(const Grid& grid, bool branches, bool generators) {
  std::vector<Outage> outages;
  if (branches) {
    for (const grid::GridBranch& b : grid.branches) {
      if (b.inService) outages.push_back({OutageKind::Branch, b.row});
    }
  }
  if (generators) {
    for (const grid::GridGenerator& g : grid.generators) {
      if (g.inService) outages.push_back({OutageKind::Generator, g.row});
    }
  }
  return outages;
}

OutageCheck CheckOutage(const Outage& outage, const Grid& grid) {
  const std::size_t rows = outage.kind == OutageKind::Branch ? grid.branches.size() : grid.generators.size();
  const std::string what = std::string(KindName(outage.kind)) + " " + std::to_string(outage.row);
  if (outage.row < 1 || static_cast<std::size_t>(outage.row) > rows) {
    return {OutageFault::NoSuchRow,
            what + " is not a row of the case's " + KindName(outage.kind) + " table (" +
                (rows == 0 ? std::string("which is empty") : "rows 1 to " + std::to_string(rows)) + ")."};
  }
  const std::size_t index = static_cast<std::size_t>(outage.row) - 1;
  const bool inService = outage.kind == OutageKind::Branch ? grid.branches[index].inService
                                                           : grid.generators[index].inService;
  if (!inService) {
    return {OutageFault::OutOfService,
            what + " is out of service in the case; only one in service can be taken out."};
  }
  return {};
}

std::vector<Outage> ReadOutageList(std::string_view text, const std::string& name, const Grid& grid) {
  std::vector<Outage> outages;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    line = line.substr(0, std::min(line.find('#'), line.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    const std::string kind = words.size() == 2 ? Lower(words[0]) : std::string();
    int row = 0;
    const auto [last, error] =
        words.size() == 2 ? std::from_chars(words[1].data(), words[1].data() + words[1].size(), row)
                          : std::from_chars_result{nullptr, std::errc::invalid_argument};
    if ((kind != "branch" && kind != "generator") || error != std::errc() ||
        last != words[1].data() + words[1].size()) {
      casefile::Refuse(name, lineNumber,
                       "expected \"branch ROW\" or \"generator ROW\", found \"" + std::string(line) +
                           "\".");
    }
    const Outage outage{kind == "branch" ? OutageKind::Branch : OutageKind::Generator, row};
    if (const OutageCheck check = CheckOutage(outage, grid); check.fault != OutageFault::None) {
      casefile::Refuse(name, lineNumber, check.reason);
    }
    outages.push_back(outage);
  }
  if (outages.empty()) casefile::Refuse(name, 0, "the list names no outage.");
  return outages;
}

Slice ShardSlice(std::size_t count, int index, int shards) {
  const std::size_t k = static_cast<std::size_t>(index);
  const std::size_t n = static_cast<std::size_t>(shards);
  return {count * (k - 1) / n, count * k / n};
}

namespace {

// FNV-1a over the bytes of each value.
class Digest {
 public:
  template <typename T>
  void Add(const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ULL;
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t CaseDigest(const Grid& grid, bool qLimits, bool flatStart) {
  Digest d;
  d.Add(qLimits);
  d.Add(flatStart);
  d.Add(grid.baseMva);
  for (const grid::GridBus& b : grid.buses) {
    for (const double x : {b.pd, b.qd, b.gs, b.bs, b.vm, b.va, b.vg, b.vmax, b.vmin}) d.Add(x);
    d.Add(b.number);
    d.Add(b.kind);
  }
  for (const grid::GridBranch& b : grid.branches) {
    for (const double x : {b.r, b.x, b.b, b.tap, b.shift, b.rateA}) d.Add(x);
    for (const int i : {b.row, b.from, b.to, static_cast<int>(b.inService)}) d.Add(i);
  }
  for (const grid::GridGenerator& g : grid.generators) {
    for (const double x : {g.pg, g.qg, g.qmax, g.qmin, g.vg}) d.Add(x);
    for (const int i : {g.row, g.bus, static_cast<int>(g.inService)}) d.Add(i);
  }
  return d.Value();
}

std::uint64_t ListDigest(const std::vector<Outage>& outages) {
  Digest d;
  for (const Outage& o : outages) {
    d.Add(o.kind);
    d.Add(o.row);
  }
  return d.Value();
}

// The Newton system of the base case's bus kinds, which every outage that
// keeps them shares.
struct OutageStudy::Shared {
  Shared(const grid::AdmittanceMatrix& ybus, std::span<const BusKind> kind) : system(ybus, kind) {}
  NewtonSystem system;
};

// A thread's own copies of the grid, its admittance matrix and the
// scheduled injections: an outage changes them and puts back what it
// changed, bit for bit. Its own factors of the base Jacobian on the shared
// system (by buses, or KLU's on the shared analysis where those do not
// hold), made alike on every thread, and the Jacobian of each outage on
// them. Newton's iteration, where it takes over, factorises on the thread's
// own analysis of the same pattern: a full factorisation writes to its
// analysis, so on the shared one the threads' would take turns.
struct OutageStudy::Worker {
  explicit Worker(const OutageStudy& study)
      : grid(study.grid_),
        ybus(study.ybus_),
        sbus(study.sbus_),
        kind(study.baseKind_),
        factors(study.shared_->system),
        jacobian(factors, study.shared_->system.Pattern()),
        newton(study.ybus_, study.baseKind_) {
    std::vector<double> values = study.baseJacobian_;
    factored = factors.Factorise(values);
  }
  Grid grid;
  grid::AdmittanceMatrix ybus;
  std::vector<Complex> sbus;
  std::vector<BusKind> kind;
  HeldFactors factors;
  OutageJacobian jacobian;
  NewtonSystem newton;
  bool factored = false;
  std::vector<Complex> v;
};

OutageStudy::OutageStudy(const Grid& grid, const grid::AdmittanceMatrix& ybus,
                         const GridSolution& base, const StudyOptions& options)
    : grid_(grid), ybus_(ybus), options_(options) {
  const std::size_t n = grid.buses.size();
  std::vector<BusKind> kind(n);
  start_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Each outage solves as the base case did, from its first bus kinds:
    // generator and swing buses at their set points.
    const grid::GridBus& bus = grid.buses[k];
    kind[k] = bus.kind;
    const double vm = bus.kind == BusKind::Load ? std::abs(base.v[k]) : bus.vg;
    start_[k] = std::polar(vm, std::arg(base.v[k]));
  }
  shared_ = std::make_unique<Shared>(ybus, kind);
  sbus_.resize(n);
  for (std::size_t k = 0; k < n; ++k) sbus_[k] = Complex(-grid.buses[k].pd, -grid.buses[k].qd);
  for (const grid::GridGenerator& g : grid.generators) {
    if (g.inService) sbus_[static_cast<std::size_t>(g.bus)] += Complex(g.pg, g.qg);
  }
  baseKind_ = std::move(kind);
  baseJacobian_ = JacobianAt({ybus, sbus_, baseKind_}, shared_->system, start_);
  branch_.resize(grid.branches.size());
  for (std::size_t e = 0; e < grid.branches.size(); ++e) {
    if (grid.branches[e].inService) branch_[e] = grid::PiModel(grid.branches[e]);
  }

  // The bridges of the network (Tarjan's low points, by an explicit stack),
  // each search starting at a swing bus, so that the side of a bridge away
  // from the swing bus is a subtree: the buses it cuts off.
  const Adjacency adjacency = JoinedBuses(grid);
  island_.assign(n, -1);
  enter_.assign(n, 0);
  leave_.assign(n, 0);
  bridgeChild_.assign(grid.branches.size(), -1);
  std::vector<int> low(n, 0), parentBranch(n, -1), nextSlot(n, 0);
  std::vector<int> roots;
  for (std::size_t k = 0; k < n; ++k) {
    if (grid.buses[k].kind == BusKind::Swing) roots.push_back(static_cast<int>(k));
  }
  for (std::size_t k = 0; k < n; ++k) roots.push_back(static_cast<int>(k));
  int timer = 0;
  std::vector<int> stack;
  for (const int root : roots) {
    if (island_[static_cast<std::size_t>(root)] >= 0) continue;
    const auto visit = [&](int k, int viaBranch) {
      const std::size_t s = static_cast<std::size_t>(k);
      island_[s] = root;
      enter_[s] = low[s] = timer++;
      parentBranch[s] = viaBranch;
      nextSlot[s] = adjacency.start[s];
      stack.push_back(k);
    };
    visit(root, -1);
    while (!stack.empty()) {
      const std::size_t k = static_cast<std::size_t>(stack.back());
      if (nextSlot[k] < adjacency.start[k + 1]) {
        const std::size_t slot = static_cast<std::size_t>(nextSlot[k]++);
        const int other = adjacency.bus[slot];
        const int via = adjacency.branch[slot];
        if (via == parentBranch[k]) continue;
        if (island_[static_cast<std::size_t>(other)] < 0) {
          visit(other, via);
        } else {
          low[k] = std::min(low[k], enter_[static_cast<std::size_t>(other)]);
        }
        continue;
      }
      stack.pop_back();
      leave_[k] = timer;
      if (parentBranch[k] < 0) continue;
      const grid::GridBranch& up = grid.branches[static_cast<std::size_t>(parentBranch[k])];
      const std::size_t parent = static_cast<std::size_t>(up.from == static_cast<int>(k) ? up.to : up.from);
      low[parent] = std::min(low[parent], low[k]);
      if (low[k] > enter_[parent]) bridgeChild_[static_cast<std::size_t>(parentBranch[k])] = static_cast<int>(k);
    }
  }
}

OutageStudy::~OutageStudy() = default;

OutageRow OutageStudy::SolveWhole(const Outage& outage, GridSolution* whole) const {
  Worker worker(*this);
  return SolveOne(outage, worker, whole);
}

OutageRow OutageStudy::SolveOne(const Outage& outage, Worker& w, GridSolution* whole) const {
  OutageRow row;
  row.outage = outage;
  const std::size_t index = static_cast<std::size_t>(outage.row) - 1;
  GridFlowOptions flowOptions;
  flowOptions.qLimits = options_.qLimits;
  flowOptions.settings = options_.settings;
  flowOptions.system = &w.newton;
  // The chord iteration on the outage's Jacobian at the start, where the
  // bus kinds are the base case's (fixed set); Newton's iteration where it
  // gives up (from its last iterate, where that is nearer) or they are not,
  // and for the reactive limits' rounds and a whole solution from where it
  // converged.
  // fixed: the chord's Jacobian for the kinds and their pattern, or null.
  const auto solve = [&](std::span<const BusKind> kinds, const JacobianPattern& pattern, FixedJacobian* fixed) {
    int steps = 0;
    bool started = false, progressed = false;
    if (fixed != nullptr && w.factored) {
      w.v = start_;
      const FlowStatus chord = SolveChord({w.ybus, w.sbus, kinds}, pattern, *fixed, w.v, options_.settings);
      steps = chord.iterations;
      started = chord.Converged();
      progressed = chord.mismatch < chord.history.front();
      if (started && !options_.qLimits && whole == nullptr) {
        row.converged = true;
        row.iterations = steps;
        Summarise(outage, w.v, row);
        return;
      }
    }
    GridSolution solution = SolveFlow(w.grid, w.ybus, started || progressed ? w.v : start_, flowOptions);
    row.converged = solution.converged;
    row.iterations = steps + solution.newtonSteps;
    if (row.converged) Summarise(outage, solution.v, row);
    if (whole != nullptr) *whole = std::move(solution);
  };
  const JacobianPattern& basePattern = shared_->system.Pattern();

  if (outage.kind == OutageKind::Branch) {
    const grid::GridBranch& b = grid_.branches[index];
    row.from = b.fromNumber;
    row.to = b.toNumber;
    if (const int child = bridgeChild_[index]; child >= 0) {
      row.islanding = true;
      const std::size_t c = static_cast<std::size_t>(child);
      for (std::size_t k = 0; k < grid_.buses.size(); ++k) {
        if (enter_[k] >= enter_[c] && enter_[k] < leave_[c]) row.cutOff.push_back(grid_.buses[k].number);
      }
      return row;
    }
    // The four entries the branch adds to, out and back; the first saved
    // value is put back last, for a branch whose entries coincide.
    const std::array<int, 4>& at = ybus_.branchEntries[index];
    const grid::BranchAdmittance& a = branch_[index];
    const Complex part[4] = {a.ff, a.ft, a.tf, a.tt};
    Complex saved[4];
    for (std::size_t i = 0; i < 4; ++i) {
      Complex& value = w.ybus.value[static_cast<std::size_t>(at[i])];
      saved[i] = value;
      value -= part[i];
    }
    solve(baseKind_, basePattern, w.jacobian.WithoutBranch(b.from, b.to, a, start_) ? &w.jacobian : nullptr);
    for (std::size_t i = 4; i-- > 0;) w.ybus.value[static_cast<std::size_t>(at[i])] = saved[i];
    return row;
  }

  const grid::GridGenerator& gen = grid_.generators[index];
  const std::size_t b = static_cast<std::size_t>(gen.bus);
  row.from = grid_.buses[b].number;
  std::vector<grid::GridBus>& buses = w.grid.buses;
  const BusKind kind = buses[b].kind;
  const std::size_t swing = TakeOutGenerator(w.grid, index);
  // An island left without a generator cannot be solved: not converged.
  const Complex output(gen.pg, gen.qg);
  w.sbus[b] -= output;
  if (buses[b].kind == kind) {
    w.jacobian.Clear();
    solve(baseKind_, basePattern, &w.jacobian);
  } else if (kind == BusKind::Generator) {
    // The base factors bordered by the bus's |V| and Q.
    w.kind[b] = BusKind::Load;
    const JacobianPattern pattern = FindJacobianPattern(w.ybus, w.kind);
    LoadBusJacobian bordered(w.factors, basePattern);
    solve(w.kind, pattern, bordered.WithLoadBus(gen.bus, w.ybus, start_) ? &bordered : nullptr);
    w.kind[b] = kind;
  } else if (swing != b) {
    solve(baseKind_, basePattern, nullptr);
  }
  w.sbus[b] = sbus_[b];
  buses[swing].kind = grid_.buses[swing].kind;
  buses[b].kind = kind;
  w.grid.generators[index].inService = true;
  return row;
}

std::size_t OutageStudy::TakeOutGenerator(Grid& grid, std::size_t index) const {
  const int bus = grid.generators[index].bus;
  const std::size_t b = static_cast<std::size_t>(bus);
  bool others = false;
  for (std::size_t g = 0; g < grid.generators.size(); ++g) {
    others = others || (g != index && grid.generators[g].inService && grid.generators[g].bus == bus);
  }
  std::vector<grid::GridBus>& buses = grid.buses;
  const BusKind kind = buses[b].kind;
  std::size_t swing = b;
  grid.generators[index].inService = false;
  if (kind != BusKind::Load && !others) {
    buses[b].kind = BusKind::Load;
    if (kind == BusKind::Swing) {
      for (std::size_t k = 0; k < buses.size() && swing == b; ++k) {
        if (island_[k] == island_[b] && buses[k].kind == BusKind::Generator) swing = k;
      }
      if (swing != b) buses[swing].kind = BusKind::Swing;
    }
  }
  return swing;
}

Grid OutageStudy::OutageGrid(const Outage& outage) const {
  Grid grid = grid_;
  const std::size_t index = static_cast<std::size_t>(outage.row) - 1;
  if (outage.kind == OutageKind::Branch) grid.branches[index].inService = false;
  else TakeOutGenerator(grid, index);
  return grid;
}

void OutageStudy::Summarise(const Outage& outage, const std::vector<Complex>& v, OutageRow& row) const {
  // Magnitudes compared by their squares, the roots taken only of what is
  // kept.
  double lowest = HUGE_VAL;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const grid::GridBus& bus = grid_.buses[k];
    const double square = std::norm(v[k]);
    if (!(square >= lowest)) {
      lowest = square;
      row.minVmBus = bus.number;
    }
    const double below = bus.vmin - ViolationMargin, above = bus.vmax + ViolationMargin;
    if (square < below * below || square > above * above) {
      row.voltages.push_back({bus.number, std::sqrt(square), bus.vmin, bus.vmax});
    }
  }
  row.minVm = std::sqrt(lowest);
  double heaviest = -1.0;  // the greatest (|S| / RATE_A)^2
  for (std::size_t e = 0; e < grid_.branches.size(); ++e) {
    const grid::GridBranch& b = grid_.branches[e];
    if (!b.inService || b.rateA <= 0) continue;
    if (outage.kind == OutageKind::Branch && static_cast<int>(e) + 1 == outage.row) continue;
    const grid::BranchAdmittance& a = branch_[e];
    const Complex vf = v[static_cast<std::size_t>(b.from)];
    const Complex vt = v[static_cast<std::size_t>(b.to)];
    const double from = std::norm(vf * std::conj(a.ff * vf + a.ft * vt));
    const double to = std::norm(vt * std::conj(a.tf * vf + a.tt * vt));
    const double ratio = std::max(from, to) / (b.rateA * b.rateA);
    if (!(ratio <= heaviest)) {
      heaviest = ratio;
      row.maxLoadingRow = b.row;
    }
    if (ratio > (1.0 + ViolationMargin) * (1.0 + ViolationMargin)) {
      row.ratings.push_back({b.row, std::sqrt(ratio) * 100.0});
    }
  }
  if (heaviest >= 0) row.maxLoading = std::sqrt(heaviest) * 100.0;
}

std::vector<OutageRow> OutageStudy::Solve(const std::vector<Outage>& outages, int jobs) const {
  std::vector<OutageRow> rows(outages.size());
  std::atomic<std::size_t> next{0};
  const std::size_t threads = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1,
                                                      std::max<std::size_t>(outages.size(), 1));
  std::vector<std::exception_ptr> failure(threads);
  // Each thread takes the next outage not yet taken; a row depends on its
  // outage alone, so the order in which they are taken changes nothing.
  const auto work = [&](std::size_t t) {
    try {
      Worker worker(*this);
      for (std::size_t i = next++; i < outages.size(); i = next++) rows[i] = SolveOne(outages[i], worker, nullptr);
    } catch (...) {
      failure[t] = std::current_exception();
      next = outages.size();
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& failed : failure) {
    if (failed) std::rethrow_exception(failed);
  }
  return rows;
}

}  // namespace tevo::flow
