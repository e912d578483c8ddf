// The files of an N-1 study: CASE-CONTINGENCIES.CSV (one row per outage),
// CASE-CONTINGENCIES.JSON (the same rows with every violation listed), the
// summary the report ends with, and the file of one slice of the study
// (--shard), which the merge reads back into the same rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flow/outages.h"

namespace tevo::gridreport {

// RFC 4180 with CR LF line ends; the header
// kind,row,from,to,islanding,converged,iterations,min_vm,min_vm_bus,
// max_loading,max_loading_row,voltage_violations,rating_violations.
std::string ContingencyCsv(const std::vector<flow::OutageRow>& rows);

struct StudyHeading {
  std::string program, input;
  bool qLimits = false, flatStart = false;
};

// One object, LF line ends, each outage on a line of its own.
std::string ContingencyJson(const std::vector<flow::OutageRow>& rows, const StudyHeading& heading);

// The report's closing section: the counts, then the ten outages of the
// highest loading and of the lowest voltage, as the report's tables are.
std::string ContingencySummary(const std::vector<flow::OutageRow>& rows);

// One slice of a study as a shard run writes it: which slice of which
// study, and its rows.
struct ShardFile {
  StudyHeading heading;
  int index = 0, count = 0;          // slice index of count
  std::size_t begin = 0, end = 0;    // its positions in the list
  std::size_t outages = 0;           // the list's length
  std::uint64_t caseDigest = 0, listDigest = 0;
  std::vector<flow::OutageRow> rows;
};

std::string ShardJson(const ShardFile& shard);
// A text that is not such a file is a casefile::CaseFileError naming it.
ShardFile ReadShardJson(std::string_view text, const std::string& name);

}  // namespace tevo::gridreport
