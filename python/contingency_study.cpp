/*
 * Solves the outages of a converged base case once, in the constructor, and keeps the study so
 * that a single outage can be solved again in full. ListedOutages and CheckedOutage turn a
 * script's kind and row into a flow::Outage and check it against the grid; the constructor and
 * Whole take outages without that check, so it has to come first. Whole refuses an outage that has
 * no solution, then builds the grid, matrix and results of the network that remains. Csv and Json
 * just word the kept rows.
 */
#include "python/contingency_study.h"

#include <stdexcept>

#include "casefile/case_file_error.h"
#include "grid/admittance_matrix.h"
#include "gridreport/contingency_results.h"
#include "platform/clock.h"
#include "platform/run_id.h"
#include "report/program_version.h"

namespace tevo::python {

namespace {

using flow::Outage;
using flow::OutageKind;

// The buses an islanding outage cuts off, the first few by number.
constexpr std::size_t BusesNamed = 5;

// Judges the kind alone and takes the row as given, so both callers run Check on the result.
Outage OutageOf(const std::string& kind, int row) {
  if (kind == "branch") return {OutageKind::Branch, row};
  if (kind == "generator") return {OutageKind::Generator, row};
  throw std::invalid_argument("an outage is of a \"branch\" or a \"generator\", not \"" + kind + "\".");
}

// The two faults differ in exception type, and pybind11 raises them as IndexError and ValueError.
// Any other outcome passes.
void Check(const grid::Grid& grid, const Outage& outage, const std::string& prefix) {
  const flow::OutageCheck check = flow::CheckOutage(outage, grid);
  if (check.fault == flow::OutageFault::NoSuchRow) throw std::out_of_range(prefix + check.reason);
  if (check.fault == flow::OutageFault::OutOfService) throw std::invalid_argument(prefix + check.reason);
}

std::string BusList(const std::vector<long long>& buses) {
  std::string out = buses.size() == 1 ? "bus " : "buses ";
  // Six buses are all named, as a count would replace just one number; seven give five names and
  // "and 2 others".
  const std::size_t named = buses.size() > BusesNamed + 1 ? BusesNamed : buses.size();
  for (std::size_t i = 0; i < named; ++i) {
    // The " and " here needs the list's true last bus, so a shortened list gets its own from the
    // line after the loop.
    out += (i == 0 ? "" : i + 1 == buses.size() ? " and " : ", ") + std::to_string(buses[i]);
  }
  if (named < buses.size()) out += " and " + std::to_string(buses.size() - named) + " others";
  return out;
}

}  // namespace

std::vector<Outage> ListedOutages(const grid::Grid& grid,
                                  const std::vector<std::pair<std::string, int>>& list) {
  std::vector<Outage> outages;
  outages.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    outages.push_back(OutageOf(list[i].first, list[i].second));
    Check(grid, outages.back(), "rows[" + std::to_string(i) + "]: ");
  }
  return outages;
}

Outage CheckedOutage(const grid::Grid& grid, const std::string& kind, int row) {
  const Outage outage = OutageOf(kind, row);
  Check(grid, outage, "");
  return outage;
}

ContingencyStudy::ContingencyStudy(std::shared_ptr<const SessionSolution> base,
                                   const SolveRequest& request, std::vector<Outage> outages,
                                   int jobs)
    : base_(std::move(base)), request_(request) {
  // Tested before the study is made, since each outage starts from these voltages.
  if (!base_->solution.converged) {
    throw std::invalid_argument("the base case did not converge, so no outage can be studied.");
  }
  flow::StudyOptions options;
  options.qLimits = request.qLimits;
  options.settings.tolerance = request.tolerance;
  options.settings.maxIterations = request.maxIterations;
  // base_ is declared before study_ and so destroyed after it: the grid and matrix passed here
  // outlive the study.
  study_ = std::make_unique<flow::OutageStudy>(*base_->grid, *base_->ybus, base_->solution, options);
  rows_ = study_->Solve(outages, jobs);
}

std::shared_ptr<const SessionSolution> ContingencyStudy::Whole(const Outage& outage) const {
  auto out = std::make_shared<SessionSolution>();
  out->stamp = RunStamp{ReadSystemDateTime(), NewRunId()};
  out->options = base_->options;
  // A solve that ended with voltages goes on below even if it did not converge; the caller reads
  // that from the solution's converged.
  const flow::OutageRow row = study_->SolveWhole(outage, &out->solution);
  const grid::Grid& base = *base_->grid;
  const std::string what = outage.kind == OutageKind::Branch
                               ? "branch " + std::to_string(outage.row) + " (bus " +
                                     std::to_string(row.from) + " to " + std::to_string(row.to) + ")"
                               : "generator " + std::to_string(outage.row) + " (bus " +
                                     std::to_string(row.from) + ")";
  if (row.islanding) {
    casefile::Refuse(base.source, 0,
                     what + " splits the network: it cuts off " + BusList(row.cutOff) +
                         " from the swing bus, and the study solves no outage that islands buses.");
  }
  // No solve was made: nothing is left to hold the island's voltage.
  if (out->solution.v.empty()) {
    casefile::Refuse(base.source, 0,
                     what + " is the last generator of its island: without it nothing holds the "
                            "island's voltage, so the outage has no solution.");
  }
  // The matrix and the results are worked out from this reduced grid, not the base's, and the
  // pointer is moved into out last because the steps before still read through it.
  auto grid = std::make_shared<grid::Grid>(study_->OutageGrid(outage));
  out->ybus = std::make_shared<const grid::AdmittanceMatrix>(grid::BuildAdmittance(*grid));
  flow::ComputeResults(*grid, *out->ybus, out->solution);
  out->results = gridreport::WorkOutResults(*grid, out->solution);
  out->grid = std::move(grid);
  return out;
}

std::string ContingencyStudy::Csv() const { return gridreport::ContingencyCsv(rows_); }

std::string ContingencyStudy::Json(const std::string& input) const {
  const gridreport::StudyHeading heading{std::string(ProgramVersion), input, request_.qLimits,
                                         request_.flatStart};
  return gridreport::ContingencyJson(rows_, heading);
}

}  // namespace tevo::python
