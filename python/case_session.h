// CaseSession: one case held for a script's many solves. It keeps the case
// as its file states it (changed by the script: loads, generation, voltage
// set points, branches in or out of service), the grid built from it, the
// admittance matrix, and the Newton systems of that matrix's pattern, so
// that a solve after a change pays only for the solve. A changed case
// solves to the same bits as the program on a file stating that change.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "casefile/source_case.h"
#include "flow/grid_solution.h"
#include "flow/newton_flow.h"
#include "grid/admittance_matrix.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"
#include "report/run_stamp.h"

namespace tevo::python {

// A bus number the case does not have.
class UnknownBus : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

struct SolveRequest {
  bool qLimits = false;    // --q-limits
  bool flatStart = false;  // --flat-start
  double tolerance = flow::FlowSettings{}.tolerance;
  int maxIterations = flow::FlowSettings{}.maxIterations;  // per Newton solve
};

// One solve: the grid as it was solved, its solution and what the reports
// work out of it.
struct SessionSolution {
  std::shared_ptr<const grid::Grid> grid;
  std::shared_ptr<const grid::AdmittanceMatrix> ybus;  // the grid's, as solved
  flow::GridSolution solution;
  gridreport::GridResults results;
  std::vector<std::string> options;  // the program's options that give this solve
  RunStamp stamp;                    // the solve's time and id, as a run's

  gridreport::SolvedCase Solved() const { return {*grid, solution, results}; }
  // What `tevo --json` writes for the file input (as typed) with these
  // options, in a run of that stamp.
  std::string JsonText(const std::string& input, const RunStamp& run) const;
};

class CaseSession {
 public:
  // Reads the file at path: a .PRN table by its extension (in any case),
  // otherwise a case file by its content. A file that cannot be read is a
  // std::system_error; a case that cannot be read or solved is a
  // casefile::CaseFileError worded as the program words it.
  static std::unique_ptr<CaseSession> Load(const std::string& path);
  // An independent case of the same state; it shares the analyses kept.
  std::unique_ptr<CaseSession> Copy() const;

  // The changes, in the file's units (MW, Mvar, p.u.). A bus is the file's
  // bus number, a row the 1-based row of the file's generator or branch
  // table. A bus not in the case is an UnknownBus, a row not in its table
  // a std::out_of_range; a value
  // that cannot be (not finite, a set point at a bus that holds no voltage)
  // a std::invalid_argument; a branch outage that leaves an island without
  // a generator a casefile::CaseFileError, the case unchanged.
  void ScaleLoads(double factor);
  void SetLoad(long long bus, double pMw, double qMvar);
  void SetGeneration(int row, double pMw);
  void SetVoltageSetpoint(long long bus, double vm);
  void SetBranchStatus(int row, bool inService);

  // Safe on several threads at once, on this case or others.
  std::shared_ptr<const SessionSolution> Solve(const SolveRequest& request) const;

  const std::string& Path() const { return path_; }
  bool IsPrn() const { return prn_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }
  std::shared_ptr<const grid::Grid> Grid() const;
  int AnalysesMade() const { return systems_->Made(); }

 private:
  CaseSession() = default;
  void Index();
  grid::Grid& WritableGrid();
  casefile::SourceBus& SourceBusOf(long long bus);
  int GridBusOf(long long bus) const;  // -1 for an isolated bus

  mutable std::mutex mutex_;  // over the members below but the Newton systems
  std::string path_;
  bool prn_ = false;
  std::vector<std::string> warnings_;
  casefile::SourceCase source_;
  std::unordered_map<long long, std::size_t> sourceBus_;  // bus number -> row of source_.buses
  std::unordered_map<long long, int> gridBus_;            // bus number -> grid bus
  // Shared with the solutions made of it: a change copies it first.
  std::shared_ptr<grid::Grid> grid_;
  std::shared_ptr<const grid::AdmittanceMatrix> ybus_;  // rebuilt when a branch changes
  // The Jacobian patterns and KLU analyses of the solves so far, shared
  // with the copies.
  std::shared_ptr<flow::NewtonSystems> systems_;
};

}  // namespace tevo::python
