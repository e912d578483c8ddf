// The bus and link tables as CSV for spreadsheets (CASE-BUSES.CSV and
// CASE-LINKS.CSV): RFC 4180 with a header row of the JSON's key names and a
// last column "run", the run's id in every row (the format has no place for
// a comment), CR LF line ends and each real at full precision.
#pragma once

#include <string>
#include <string_view>

#include "network/network.h"
#include "report/result_rows.h"

namespace tevo {

// The table as CSV: a text is quoted when it holds a comma, a quote, CR or
// LF (its quotes doubled), and begins with an apostrophe when a spreadsheet
// would take it for a formula (=, +, -, @, tab or CR first); a real that is
// not finite is an empty field. Every row ends with the field runId.
std::string CsvText(const ResultTable& table, std::string_view runId);

// Of either set of tables.
std::string BusesCsv(const Network& net, std::string_view runId);
std::string LinksCsv(const Network& net, std::string_view runId);
std::string BusesCsv(const LargeNetwork& net, std::string_view runId);
std::string LinksCsv(const LargeNetwork& net, std::string_view runId);

}  // namespace tevo
