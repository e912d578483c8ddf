/*
 * Holds a case in two forms, the source as its file states it and the per-unit grid built from it,
 * and keeps them in step. Load reads the file and builds both; each setter takes the mutex and
 * checks the bus or row before it writes either form. Solve takes the grid and matrix pointers
 * under the mutex, then computes without it. Solutions and copies share the grid by pointer, so a
 * setter writes through WritableGrid, which first copies a grid with other owners; a branch change
 * builds grid and matrix anew.
 */
#include "python/case_session.h"

#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "casefile/case_file_error.h"
#include "casefile/case_format.h"
#include "casefile/source_checks.h"
#include "grid/build_grid.h"
#include "gridreport/full_json.h"
#include "gridreport/full_report.h"
#include "platform/case_files.h"
#include "platform/clock.h"
#include "platform/run_id.h"
#include "platform/whole_file.h"
#include "python/prn_case.h"

namespace tevo::python {

namespace {

// A dot counts only after the last slash: in "runs.v2/case" the dot at 4 lies before the slash at
// 7, so there is no extension.
bool HasPrnExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return extension == ".PRN";
}

// The setters call this before they lock or write, so a NaN or an infinity leaves the case as it
// was.
void RequireFinite(double value, const char* what) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument(std::string(what) + " must be a finite number, not " +
                                casefile::ShowNumber(value) + ".");
  }
}

}  // namespace

std::string SessionSolution::JsonText(const std::string& input, const RunStamp& run) const {
  gridreport::FullReportHeading heading;
  heading.input = input;
  heading.options = options;
  heading.stamp = run;
  return gridreport::FullJsonText(Solved(), heading);
}

std::unique_ptr<CaseSession> CaseSession::Load(const std::string& path) {
  std::string bytes;
  FileIdentity identity;  // the module writes no file it could replace
  // The size the program reads of a case at most.
  if (const int code = ReadWholeFile(path, MaxLargeInputBytes, bytes, identity); code != 0) {
    // The code is an errno value, hence the generic category; a file over the size cap arrives
    // here as EFBIG.
    throw std::system_error(code, std::generic_category(), path);
  }
  std::unique_ptr<CaseSession> session(new CaseSession);
  session->path_ = path;
  session->prn_ = HasPrnExtension(path);
  if (session->prn_) {
    PrnCase prn = ReadPrnCase(std::move(bytes), path);
    session->source_ = std::move(prn.source);
    session->warnings_ = std::move(prn.warnings);
  } else {
    session->source_ = casefile::ReadCase(bytes, path);
  }
  // The matrix is made from the grid, and Index reads both source_ and grid_, so these steps keep
  // this order.
  session->grid_ = std::make_shared<grid::Grid>(grid::BuildGrid(session->source_));
  session->ybus_ = std::make_shared<const grid::AdmittanceMatrix>(grid::BuildAdmittance(*session->grid_));
  session->systems_ = std::make_shared<flow::NewtonSystems>();
  session->Index();
  return session;
}

// A bus number leads to two positions, which differ once an isolated bus has a source row but no
// grid bus: with 10, 20 (isolated) and 30 in file order, bus 30 is source row 2 and grid bus 1.
// SetBranchStatus does not run this again, so a rebuilt grid must keep its bus order.
void CaseSession::Index() {
  sourceBus_.clear();
  gridBus_.clear();
  for (std::size_t b = 0; b < source_.buses.size(); ++b) sourceBus_.emplace(source_.buses[b].number, b);
  for (std::size_t k = 0; k < grid_->buses.size(); ++k) {
    gridBus_.emplace(grid_->buses[k].number, static_cast<int>(k));
  }
}

// The source is copied by value and the copy has a mutex of its own. The matrix can stay shared
// because it is const: a branch change replaces the pointer, not the matrix.
std::unique_ptr<CaseSession> CaseSession::Copy() const {
  const std::lock_guard lock(mutex_);
  std::unique_ptr<CaseSession> copy(new CaseSession);
  copy->path_ = path_;
  copy->prn_ = prn_;
  copy->warnings_ = warnings_;
  copy->source_ = source_;
  copy->sourceBus_ = sourceBus_;
  copy->gridBus_ = gridBus_;
  copy->grid_ = grid_;  // shared until either changes it
  copy->ybus_ = ybus_;
  copy->systems_ = systems_;
  return copy;
}

std::shared_ptr<const grid::Grid> CaseSession::Grid() const {
  const std::lock_guard lock(mutex_);
  return grid_;
}

// Call with mutex_ held, and finish writing before it is released. While a solution still holds
// the grid, the first change copies it; further changes before the next solve write in place.
grid::Grid& CaseSession::WritableGrid() {
  // Under the lock no new owner can appear, so one owner means this one.
  if (grid_.use_count() > 1) grid_ = std::make_shared<grid::Grid>(*grid_);
  return *grid_;
}

casefile::SourceBus& CaseSession::SourceBusOf(long long bus) {
  const auto found = sourceBus_.find(bus);
  if (found == sourceBus_.end()) {
    throw UnknownBus(path_ + " has no bus " + std::to_string(bus) + ".");
  }
  return source_.buses[found->second];
}

// A number the case lacks gives -1 too, so setters call SourceBusOf first, which throws for it.
int CaseSession::GridBusOf(long long bus) const {
  const auto found = gridBus_.find(bus);
  return found == gridBus_.end() ? -1 : found->second;
}

// Each change is made to the case as its file would state it and to the
// grid by the grid's own arithmetic (MW / base), so the two stay as
// BuildGrid would make them.
void CaseSession::ScaleLoads(double factor) {
  RequireFinite(factor, "The factor");
  const std::lock_guard lock(mutex_);
  grid::Grid& grid = WritableGrid();
  for (casefile::SourceBus& bus : source_.buses) {
    // The factor is applied in MW and the result divided, so the rounding is that of a grid built
    // from the changed file: 50 MW times 1.5 on base 100 is 75 MW, then 0.75. Repeated calls
    // multiply: 2 and then 3 make six times the first load.
    bus.pd *= factor;
    bus.qd *= factor;
    if (const int k = GridBusOf(bus.number); k >= 0) {
      grid.buses[static_cast<std::size_t>(k)].pd = bus.pd / source_.baseMva;
      grid.buses[static_cast<std::size_t>(k)].qd = bus.qd / source_.baseMva;
    }
  }
}

void CaseSession::SetLoad(long long bus, double pMw, double qMvar) {
  RequireFinite(pMw, "The load's P");
  RequireFinite(qMvar, "The load's Q");
  const std::lock_guard lock(mutex_);
  // Both lookups come before the first write, so an unknown or isolated bus changes nothing.
  casefile::SourceBus& source = SourceBusOf(bus);
  const int k = GridBusOf(bus);
  if (k < 0) {
    throw std::invalid_argument("bus " + std::to_string(bus) +
                                " is isolated (type 4): it takes no part in the load flow.");
  }
  source.pd = pMw;
  source.qd = qMvar;
  grid::GridBus& gridBus = WritableGrid().buses[static_cast<std::size_t>(k)];
  gridBus.pd = pMw / source_.baseMva;
  gridBus.qd = qMvar / source_.baseMva;
}

void CaseSession::SetGeneration(int row, double pMw) {
  RequireFinite(pMw, "The generation");
  const std::lock_guard lock(mutex_);
  // Row 0 would pass the size test alone, and row - 1 would then wrap to the largest std::size_t.
  if (row < 1 || static_cast<std::size_t>(row) > source_.generators.size()) {
    throw std::out_of_range(path_ + " has generator rows 1 to " +
                            std::to_string(source_.generators.size()) + ", not " +
                            std::to_string(row) + ".");
  }
  // One index serves both tables, so the grid's generators must stand in the order of the file's
  // rows, none left out: row 3 is index 2 in each.
  const std::size_t g = static_cast<std::size_t>(row) - 1;
  source_.generators[g].pg = pMw;
  WritableGrid().generators[g].pg = pMw / source_.baseMva;
}

void CaseSession::SetVoltageSetpoint(long long bus, double vm) {
  RequireFinite(vm, "The voltage set point");
  if (!(vm > 0)) {
    throw std::invalid_argument("The voltage set point must be above 0 p.u., not " +
                                casefile::ShowNumber(vm) + ".");
  }
  const std::lock_guard lock(mutex_);
  // Called for its throw alone: an unknown bus would otherwise be reported as one without a
  // generator.
  SourceBusOf(bus);
  const int k = GridBusOf(bus);
  if (k < 0 || grid_->buses[static_cast<std::size_t>(k)].fileKind == grid::BusKind::Load) {
    throw std::invalid_argument("bus " + std::to_string(bus) +
                                " has no generator in service: it holds no voltage.");
  }
  // Every generator of the bus, as one edit of their VG in the file.
  grid::Grid& grid = WritableGrid();
  // Only the bus number is compared, so rows out of service are set as well.
  for (std::size_t g = 0; g < source_.generators.size(); ++g) {
    if (source_.generators[g].bus != bus) continue;
    source_.generators[g].vg = vm;
    grid.generators[g].vg = vm;
  }
  grid.buses[static_cast<std::size_t>(k)].vg = vm;
}

void CaseSession::SetBranchStatus(int row, bool inService) {
  const std::lock_guard lock(mutex_);
  if (row < 1 || static_cast<std::size_t>(row) > source_.branches.size()) {
    throw std::out_of_range(path_ + " has branch rows 1 to " +
                            std::to_string(source_.branches.size()) + ", not " +
                            std::to_string(row) + ".");
  }
  casefile::SourceBranch& branch = source_.branches[static_cast<std::size_t>(row) - 1];
  // Besides saving a rebuild, this makes !inService the old status from here on, which the catch
  // block restores.
  if (branch.inService == inService) return;
  if (inService) {
    for (const long long end : {branch.from, branch.to}) {
      if (GridBusOf(end) < 0) {
        throw std::invalid_argument("branch " + std::to_string(row) + " joins bus " +
                                    std::to_string(end) +
                                    ", which is isolated (type 4): it cannot be put in service.");
      }
    }
  }
  // The pattern may change: the grid and its matrix are built again, as
  // from a file with that status, and the analyses follow the new pattern.
  branch.inService = inService;
  // BuildGrid reads source_, so the status is changed first. Both results are ready before either
  // member is set, and the last step, a pointer move, cannot throw: grid_ and ybus_ change
  // together or not at all.
  try {
    grid::Grid rebuilt = grid::BuildGrid(source_);
    auto ybus = std::make_shared<const grid::AdmittanceMatrix>(grid::BuildAdmittance(rebuilt));
    grid_ = std::make_shared<grid::Grid>(std::move(rebuilt));
    ybus_ = std::move(ybus);
  } catch (...) {
    branch.inService = !inService;
    throw;
  }
}

std::shared_ptr<const SessionSolution> CaseSession::Solve(const SolveRequest& request) const {
  if (!(request.tolerance > 0) || !std::isfinite(request.tolerance)) {
    throw std::invalid_argument("The tolerance must be a finite number above 0, not " +
                                casefile::ShowNumber(request.tolerance) + ".");
  }
  if (request.maxIterations < 1) {
    throw std::invalid_argument("max_iterations must be at least 1, not " +
                                std::to_string(request.maxIterations) + ".");
  }
  auto out = std::make_shared<SessionSolution>();
  out->stamp = RunStamp{ReadSystemDateTime(), NewRunId()};
  {
    // Held only for the two pointer copies. Taken together they match, and a setter that runs
    // during the solve finds a second owner and leaves this grid alone.
    const std::lock_guard lock(mutex_);
    out->grid = grid_;
    out->ybus = ybus_;
  }
  flow::GridFlowOptions options;
  options.flatStart = request.flatStart;
  options.qLimits = request.qLimits;
  options.settings.tolerance = request.tolerance;
  options.settings.maxIterations = request.maxIterations;
  // Read without the mutex: Load or Copy sets systems_ before the session is handed out, and it is
  // not replaced afterwards.
  options.systems = systems_.get();
  // In the order the program's heading lists them.
  if (options.flatStart) out->options.push_back("--flat-start");
  if (options.qLimits) out->options.push_back("--q-limits");

  const grid::Grid& grid = *out->grid;
  const grid::AdmittanceMatrix& ybus = *out->ybus;
  out->solution =
      flow::SolveFlow(grid, ybus, flow::StartVoltages(grid, options.flatStart), options);
  // This works on out->solution in place, so it comes before WorkOutResults reads it.
  flow::ComputeResults(grid, ybus, out->solution);
  out->results = gridreport::WorkOutResults(grid, out->solution);
  return out;
}

}  // namespace tevo::python
