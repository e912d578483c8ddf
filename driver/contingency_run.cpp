/*
 * Runs the outage study of a solved case, or joins the slices that separate runs wrote, and hands
 * the rows to the report and the result files. The constructor does all the work and leaves its
 * result in rows_, setting studied_ last. WithSummary, Write and Paths only read that state and
 * yield nothing of the study while studied_ is false. Write follows once the report is in place; a
 * slice run carries its rows in its own JSON file, which a later merge reads back and checks.
 */
#include "driver/contingency_run.h"

#include <algorithm>
#include <map>

#include "casefile/case_file_error.h"
#include "console/console_routines.h"
#include "console/run_stop.h"
#include "platform/case_files.h"
#include "platform/usable_cores.h"
#include "platform/whole_file.h"
#include "report/program_version.h"

namespace tevo {

namespace {

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A file named on the command line (a list, a slice), read whole.
std::string ReadNamedFile(Console& console, const std::string& path) {
  std::string bytes;
  FileIdentity identity;
  bool ok = false;
  CheckIo(console, ReadWholeFile(path, MaxLargeInputBytes, bytes, identity), ok, "File ", path,
          " Not Found");
  // CheckIo has shown the message already, so the stop carries an empty one.
  if (!ok) throw RunStop("");
  return bytes;
}

std::string SliceText(const gridreport::ShardFile& shard) {
  return "slice " + std::to_string(shard.index) + " of " + std::to_string(shard.count);
}

}  // namespace

ContingencyRun::ContingencyRun(const Options& options, Console& console, const CaseFolder& folder,
                               const std::string& reportName, const InputFile& input,
                               const grid::Grid& grid, const grid::AdmittanceMatrix& ybus,
                               const flow::GridSolution& base) {
  // Leaves files_ empty; the other methods test studied_ before they touch it.
  if (!options.contingencies && !options.mergeContingencies) return;
  // With this pair refused, shard_ is false in every merge, so merged rows get the summary and the
  // files of a whole study.
  if (options.mergeContingencies && options.shardCount > 0) {
    throw RunStop("--shard and --merge-contingencies do not go together: a merge joins every slice.");
  }
  shard_ = options.shardCount > 0;
  json_ = options.json;
  heading_ = {std::string(ProgramVersion), options.cases[0], options.qLimits, options.flatStart};
  std::vector<std::string> suffixes;
  if (shard_) {
    suffixes.push_back("-CONTINGENCIES-" + std::to_string(options.shardIndex) + "-OF-" +
                       std::to_string(options.shardCount) + ".JSON");
  } else {
    suffixes.push_back("-CONTINGENCIES.CSV");
    if (json_) suffixes.push_back("-CONTINGENCIES.JSON");
  }
  files_.emplace(folder, reportName, suffixes);
  // Comes before the solving, so that an output file that cannot be created stops the run before
  // the long work is done.
  files_->Check(console, input);
  // studied_ stays false here, so although files_ is set, Write and Paths do nothing with it.
  if (!base.converged) {
    console.Warn("Warning: the base case did not converge, so no outage is studied and no file of "
                 "the study is written.");
    return;
  }

  if (options.mergeContingencies) {
    rows_ = Merge(options, console, grid);
  } else {
    std::vector<flow::Outage> outages;
    try {
      outages = options.contingencyList.empty()
                    ? flow::AllOutages(grid, options.outageBranches, options.outageGenerators)
                    : flow::ReadOutageList(ReadNamedFile(console, options.contingencyList),
                                           options.contingencyList, grid);
    } catch (const casefile::CaseFileError& refused) {
      // Turned into a RunStop, the one exception by which a stage ends the run with a worded
      // message.
      throw RunStop(refused.what());
    }
    // The whole list unless a shard narrows it; begin is included and end is not.
    flow::Slice slice{0, outages.size()};
    if (shard_) {
      slice = flow::ShardSlice(outages.size(), options.shardIndex, options.shardCount);
      // Both digests cover the whole case and the whole list, not this slice, so that slices of
      // one study carry equal values and Merge can compare them. The rows stay empty until Write
      // fills them in.
      slice_ = {heading_, options.shardIndex, options.shardCount, slice.begin, slice.end,
                outages.size(), flow::CaseDigest(grid, options.qLimits, options.flatStart),
                flow::ListDigest(outages), {}};
    }
    const std::vector<flow::Outage> mine(outages.begin() + static_cast<std::ptrdiff_t>(slice.begin),
                                         outages.begin() + static_cast<std::ptrdiff_t>(slice.end));
    const int jobs = options.jobs > 0 ? options.jobs : UsableCores();
    // The thread count shown is capped by the outages: 8 jobs for 3 outages reads "3 threads", and
    // an empty slice reads "1 thread". Solve is still given the uncapped number.
    console.WriteLine("Contingencies: " + Counted(mine.size(), "outage", "outages") +
                      (shard_ ? " (" + SliceText(slice_) + " of " + std::to_string(outages.size()) + ")"
                              : std::string()) +
                      " on " + Counted(static_cast<std::size_t>(std::min<std::size_t>(
                                                    static_cast<std::size_t>(jobs), std::max<std::size_t>(mine.size(), 1))),
                                                "thread", "threads"));
    const flow::OutageStudy study(grid, ybus, base, {options.qLimits, {}});
    rows_ = study.Solve(mine, jobs);
  }
  // Set only after the rows are complete; a stop thrown above never gets here.
  studied_ = true;
  std::size_t solved = 0, islanding = 0, violating = 0;
  for (const flow::OutageRow& row : rows_) {
    // Each flag adds 0 or 1. The count of rows not converged is what remains, which holds as long
    // as no row is both converged and islanding: 10 rows with 7 solved and 2 islanding leave 1.
    // Violations are counted apart and may overlap the others.
    solved += row.converged;
    islanding += row.islanding;
    violating += !row.voltages.empty() || !row.ratings.empty();
  }
  console.WriteLine("Contingencies: " + std::to_string(solved) + " solved, " +
                    std::to_string(islanding) + " islanding, " +
                    std::to_string(rows_.size() - solved - islanding) + " not converged; " +
                    std::to_string(violating) + " with violations");
}

std::vector<flow::OutageRow> ContingencyRun::Merge(const Options& options, Console& console,
                                                   const grid::Grid& grid) const {
  // The first name is the case and the rest are slices. Requiring one slice at least also ensures
  // that first is set when the loop ends.
  if (options.cases.size() < 2) {
    throw RunStop("--merge-contingencies needs the slices' files after the case: tevo "
                  "--merge-contingencies CASE SHARD-FILES...");
  }
  // Taken with this run's own options, so a slice solved with --q-limits is refused by a merge
  // without it.
  const std::uint64_t digest = flow::CaseDigest(grid, options.qLimits, options.flatStart);
  // Keyed by slice index, which sorts the slices whatever order the files are named in. Map
  // entries do not move on insertion, so first stays valid while more are added.
  std::map<int, std::pair<std::string, gridreport::ShardFile>> slices;
  const gridreport::ShardFile* first = nullptr;
  std::string firstName;
  for (std::size_t i = 1; i < options.cases.size(); ++i) {
    const std::string& name = options.cases[i];
    gridreport::ShardFile shard;
    try {
      shard = gridreport::ReadShardJson(ReadNamedFile(console, name), name);
    } catch (const casefile::CaseFileError& refused) {
      throw RunStop(refused.what());
    }
    if (shard.caseDigest != digest) {
      throw RunStop(name + ": a slice of the study of another case, or of other options (" +
                    (shard.heading.qLimits ? "--q-limits" : "no --q-limits") + ", " +
                    (shard.heading.flatStart ? "--flat-start" : "no --flat-start") + "), than " +
                    options.cases[0] + " as merged here.");
    }
    // Comparing with the first slice alone is enough, since equality with it makes all of them
    // equal to each other.
    if (first != nullptr && (shard.count != first->count || shard.outages != first->outages ||
                             shard.listDigest != first->listDigest)) {
      throw RunStop(name + " and " + firstName + " are slices of different studies (" +
                    SliceText(shard) + " of " + std::to_string(shard.outages) + " outages, " +
                    SliceText(*first) + " of " + std::to_string(first->outages) + " outages).");
    }
    const flow::Slice expected = flow::ShardSlice(shard.outages, shard.index, shard.count);
    // The stored bounds must be those ShardSlice gives for this index, and the rows must fill
    // them: bounds 10 to 15 need 5 rows.
    if (shard.index < 1 || shard.index > shard.count || shard.begin != expected.begin ||
        shard.end != expected.end || shard.rows.size() != shard.end - shard.begin) {
      throw RunStop(name + ": its rows are not " + SliceText(shard) + " of " +
                    std::to_string(shard.outages) + " outages.");
    }
    if (const auto found = slices.find(shard.index); found != slices.end()) {
      throw RunStop("Overlapping slices: " + name + " and " + found->second.first + " are both " +
                    SliceText(shard) + ".");
    }
    // shard is moved from here, so first points at the entry in the map, not at the local
    // variable.
    const auto placed = slices.emplace(shard.index, std::pair{name, std::move(shard)}).first;
    if (first == nullptr) {
      first = &placed->second.second;
      firstName = name;
    }
  }
  std::string missing;
  // Indexes were held to 1 through count and duplicates refused, so finding each one means the
  // study is whole. With slices 1 and 3 of 4 given, the text is "2, 4".
  for (int k = 1; k <= first->count; ++k) {
    if (!slices.count(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
  }
  if (!missing.empty()) {
    throw RunStop("Missing slices: " + missing + " of " + std::to_string(first->count) +
                  "; no file given holds them.");
  }
  std::vector<flow::OutageRow> rows;
  rows.reserve(first->outages);
  // Walks the map in index order, so the joined rows do not depend on the order of the command
  // line.
  for (auto& [index, named] : slices) {
    for (flow::OutageRow& row : named.second.rows) rows.push_back(std::move(row));
  }
  return rows;
}

std::string ContingencyRun::WithSummary(std::string report) const {
  // A slice holds only part of the outages, so its report goes back unchanged.
  if (!studied_ || shard_) return report;
  return report + gridreport::ContingencySummary(rows_);
}

void ContingencyRun::Write(Console& console, const InputFile& input) const {
  if (!studied_) return;
  std::vector<std::string> bytes;
  if (shard_) {
    // A copy, because this method is const; the rows join the heading, bounds and digests kept
    // since the constructor.
    gridreport::ShardFile slice = slice_;
    slice.rows = rows_;
    bytes.push_back(gridreport::ShardJson(slice));
  } else {
    // Same order as the suffixes given to files_ in the constructor: CSV first, then JSON if asked
    // for.
    bytes.push_back(gridreport::ContingencyCsv(rows_));
    if (json_) bytes.push_back(gridreport::ContingencyJson(rows_, heading_));
  }
  files_->Write(console, bytes, input);
}

std::vector<std::string> ContingencyRun::Paths() const {
  return studied_ ? files_->Paths() : std::vector<std::string>();
}

}  // namespace tevo
