// The N-1 study of a full case, run after its base case: the outages the
// options name, solved on the threads asked for (or the slice of --shard,
// or the slices' files of --merge-contingencies read back), the summary
// that ends the report, and the study's files beside the report:
// CASE-CONTINGENCIES.CSV, with --json CASE-CONTINGENCIES.JSON, or for a
// slice CASE-CONTINGENCIES-K-OF-N.JSON alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/result_files.h"
#include "flow/grid_solution.h"
#include "flow/outages.h"
#include "gridreport/contingency_results.h"
#include "grid/admittance_matrix.h"
#include "grid/grid.h"
#include "platform/case_files.h"
#include "platform/console.h"

namespace tevo {

class ContingencyRun {
 public:
  // Nothing unless the options ask for a study or a merge. Otherwise: its
  // files checked (a file that cannot be created stops the run), then the
  // outages solved or the slices read and checked (overlapping, missing or
  // foreign slices stop the run), and a line of counts on the console. A
  // base case that did not converge is warned of and studies nothing.
  ContingencyRun(const Options& options, Console& console, const CaseFolder& folder,
                 const std::string& reportName, const InputFile& input, const grid::Grid& grid,
                 const grid::AdmittanceMatrix& ybus, const flow::GridSolution& base);

  // The report with the study's summary at its end (a slice's report has
  // none).
  std::string WithSummary(std::string report) const;
  // The study's files, once the report is in place.
  void Write(Console& console, const InputFile& input) const;
  std::vector<std::string> Paths() const;
  // Whether outages were solved or slices merged.
  bool Studied() const { return studied_; }

 private:
  std::vector<flow::OutageRow> Merge(const Options& options, Console& console,
                                     const grid::Grid& grid) const;

  bool studied_ = false;
  bool shard_ = false;
  std::optional<ResultFiles> files_;
  gridreport::StudyHeading heading_;
  gridreport::ShardFile slice_;     // a shard run's slice: where it lies in the list
  std::vector<flow::OutageRow> rows_;
  bool json_ = false;
};

}  // namespace tevo
