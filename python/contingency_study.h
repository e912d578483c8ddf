// ContingencyStudy: the N-1 study of a solved case, held for a script. It
// keeps the base solution, the study's shared analysis and the rows of the
// outages it solved, so that the whole solution of any outage, asked for
// afterwards, costs that outage's solve alone.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/outages.h"
#include "python/case_session.h"

namespace tevo::python {

// The outages of a list of (kind, row), kind "branch" or "generator"
// (flow::AllOutages gives every one of some kinds). An entry whose row is
// not in its table is a std::out_of_range, one out of service a
// std::invalid_argument, worded with the entry's position ("rows[3]:
// branch 900 is not a row ...").
std::vector<flow::Outage> ListedOutages(const grid::Grid& grid,
                                        const std::vector<std::pair<std::string, int>>& list);
// One outage, checked as a list's entry but worded without a position.
flow::Outage CheckedOutage(const grid::Grid& grid, const std::string& kind, int row);

class ContingencyStudy {
 public:
  // Solves the outages of base, which must have converged (a
  // std::invalid_argument otherwise), on jobs threads, each with the
  // request's reactive limits, tolerance and iteration limit. Safe without
  // the interpreter's lock.
  ContingencyStudy(std::shared_ptr<const SessionSolution> base, const SolveRequest& request,
                   std::vector<flow::Outage> outages, int jobs);

  const SessionSolution& Base() const { return *base_; }
  const std::vector<flow::OutageRow>& Rows() const { return rows_; }

  // The whole solution of the outage, on the grid that the outage leaves,
  // as the study solves it (from the base case's voltages). An outage that
  // splits the network, or that leaves an island without a generator, has
  // none: a casefile::CaseFileError naming the case. Safe on several
  // threads at once.
  std::shared_ptr<const SessionSolution> Whole(const flow::Outage& outage) const;

  // The files `tevo --contingencies` writes of the same rows:
  // CASE-CONTINGENCIES.CSV, and CASE-CONTINGENCIES.JSON for the input as
  // the program was given it.
  std::string Csv() const;
  std::string Json(const std::string& input) const;

 private:
  std::shared_ptr<const SessionSolution> base_;
  SolveRequest request_;
  std::unique_ptr<flow::OutageStudy> study_;
  std::vector<flow::OutageRow> rows_;
};

}  // namespace tevo::python
