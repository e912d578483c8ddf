/*
 * Renders the rows of an outage study as CSV, as JSON and as a text summary, and writes and reads
 * back the JSON file of one slice of a study. Both JSON outputs share the heading and the row
 * layout, and RowOf reverses RowJson, so a key or null rule changed in one must change in the
 * other. A value that does not exist, such as the lowest voltage of an unsolved outage, is an
 * empty cell in the CSV and null in the JSON. The summary counts the rows and ranks the solved
 * ones by loading and by voltage.
 */
#include "gridreport/contingency_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include <nlohmann/json.hpp>

#include "casefile/case_file_error.h"
#include "gridreport/text_table.h"
#include "report/shortest_number.h"
#include "report/utf8_text.h"

namespace tevo::gridreport {

namespace {

using flow::OutageKind;
using flow::OutageRow;
using Json = nlohmann::json;

// ContingencyCsv writes its cells by position, so a column added or moved here must be added or
// moved there too.
constexpr std::string_view CsvHeader =
    "kind,row,from,to,islanding,converged,iterations,min_vm,min_vm_bus,max_loading,"
    "max_loading_row,voltage_violations,rating_violations";
// The version of the JSON layouts; it changes when their keys do.
constexpr std::string_view JsonFormat = "1";
// The report lists this many outages by loading and by voltage, under a
// banner as wide as the report's own.
constexpr std::size_t WorstListed = 10;
constexpr std::size_t BannerWidth = 80;

const char* KindName(OutageKind kind) { return kind == OutageKind::Branch ? "branch" : "generator"; }
const char* Flag(bool value) { return value ? "true" : "false"; }

// The solved outages: converged, and so summarised.
bool Solved(const OutageRow& row) { return row.converged; }

std::string Real(double x) { return std::isfinite(x) ? ShortestNumber(x) : std::string(); }
// JSON has no literal for NaN or infinity, so both are written as null, which RealOf reads back as
// NaN.
std::string JsonReal(double x) { return std::isfinite(x) ? ShortestNumber(x) : "null"; }
// dump() adds the quotes and escapes, and by default throws on bytes that are not valid UTF-8,
// which is why the text goes through Utf8Text first.
std::string JsonText(std::string_view text) { return Json(Utf8Text(text)).dump(); }

// One outage's members, in the order of the CSV's columns, then the
// violations and the buses cut off.
std::string RowJson(const OutageRow& row) {
  const bool generator = row.outage.kind == OutageKind::Generator;
  // A solved outage can still lack a loading: maxLoading stays NaN when no branch in service is
  // rated, and then both the value and its row are null.
  const bool loaded = Solved(row) && std::isfinite(row.maxLoading);
  std::string out = "{\"kind\": \"";
  out += KindName(row.outage.kind);
  out += "\", \"row\": " + std::to_string(row.outage.row);
  out += ", \"from\": " + std::to_string(row.from);
  out += ", \"to\": " + (generator ? std::string("null") : std::to_string(row.to));
  out += ", \"islanding\": ";
  out += Flag(row.islanding);
  out += ", \"converged\": ";
  // There are three outcomes here: true, false for a solve that did not converge, and null for an
  // islanding outage, which is not solved at all.
  out += row.islanding ? "null" : Flag(row.converged);
  out += ", \"iterations\": " + (row.islanding ? std::string("null") : std::to_string(row.iterations));
  out += ", \"min_vm\": " + (Solved(row) ? JsonReal(row.minVm) : "null");
  out += ", \"min_vm_bus\": " + (Solved(row) ? std::to_string(row.minVmBus) : "null");
  out += ", \"max_loading\": " + (loaded ? JsonReal(row.maxLoading) : "null");
  out += ", \"max_loading_row\": " + (loaded ? std::to_string(row.maxLoadingRow) : "null");
  out += ", \"voltage_violations\": [";
  for (std::size_t i = 0; i < row.voltages.size(); ++i) {
    const flow::BusViolation& v = row.voltages[i];
    out += (i > 0 ? ", " : "") + std::string("{\"bus\": ") + std::to_string(v.bus) +
           ", \"vm\": " + JsonReal(v.vm) + ", \"vmin\": " + JsonReal(v.vmin) +
           ", \"vmax\": " + JsonReal(v.vmax) + "}";
  }
  out += "], \"rating_violations\": [";
  for (std::size_t i = 0; i < row.ratings.size(); ++i) {
    const flow::BranchViolation& r = row.ratings[i];
    out += (i > 0 ? ", " : "") + std::string("{\"row\": ") + std::to_string(r.row) +
           ", \"loading\": " + JsonReal(r.loading) + "}";
  }
  out += "], \"cut_off_buses\": [";
  for (std::size_t i = 0; i < row.cutOff.size(); ++i) {
    out += (i > 0 ? ", " : "") + std::to_string(row.cutOff[i]);
  }
  out += "]}";
  return out;
}

void AppendRows(const std::vector<OutageRow>& rows, std::string& out) {
  out += "  \"contingencies\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i > 0 ? ",\n    " : "\n    ") + RowJson(rows[i]);
  // The closing bracket gets its own line only after rows, so an empty list reads []. No comma
  // follows, so this must be the last member of its object.
  out += rows.empty() ? "]\n" : "\n  ]\n";
}

// The text ends with a comma, so the caller must write another member after it.
std::string HeadingJson(const StudyHeading& heading) {
  return "  \"format\": \"" + std::string(JsonFormat) + "\",\n  \"program\": " +
         JsonText(heading.program) + ",\n  \"case\": {\"input\": " + JsonText(heading.input) +
         ", \"q_limits\": " + Flag(heading.qLimits) + ", \"flat_start\": " + Flag(heading.flatStart) +
         "},\n";
}

struct Counts {
  std::size_t solved = 0, islanding = 0, notConverged = 0, voltage = 0, rating = 0, any = 0;
};

Counts Count(const std::vector<OutageRow>& rows) {
  Counts c;
  for (const OutageRow& row : rows) {
    // Adding a bool adds 0 or 1. Solved, islanding and not converged divide the rows between them,
    // since an islanding row has converged false; the voltage and rating counts can both include
    // the same outage.
    c.solved += Solved(row);
    c.islanding += row.islanding;
    c.notConverged += !row.islanding && !row.converged;
    c.voltage += !row.voltages.empty();
    c.rating += !row.ratings.empty();
    c.any += !row.voltages.empty() || !row.ratings.empty();
  }
  return c;
}

// The positions of the solved rows that have the value, the worst first
// (ties in list order), at most WorstListed of them.
template <typename Worse, typename Has>
std::vector<std::size_t> Worst(const std::vector<OutageRow>& rows, Worse worse, Has has) {
  std::vector<std::size_t> at;
  // Rows without a value are dropped before the sort, because a NaN reaching worse would break the
  // ordering std::stable_sort needs. Positions are sorted, not rows: loadings of 95, 120 and 120
  // at positions 0, 1 and 2 give 1, 2, 0.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (Solved(rows[i]) && has(rows[i])) at.push_back(i);
  }
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return worse(rows[a], rows[b]); });
  if (at.size() > WorstListed) at.resize(WorstListed);
  return at;
}

// The text of a member that must be there, as the merge reads it.
[[noreturn]] void NotAShard(const std::string& name, const std::string& why) {
  casefile::Refuse(name, 0, "not a slice file of tevo --shard (" + why + ").");
}

// The reverse of JsonReal: null stands for a value that was not finite.
double RealOf(const Json& value) {
  return value.is_null() ? std::numeric_limits<double>::quiet_NaN() : value.get<double>();
}

// Reads one row as RowJson wrote it. at() throws for a missing key and get() for a wrong type, and
// ReadShardJson turns either into a refusal that names the file. Nulls go back to OutageRow's
// defaults: 0 for bus numbers, rows and iterations, NaN for reals.
OutageRow RowOf(const Json& j) {
  OutageRow row;
  row.outage.kind = j.at("kind").get<std::string>() == "branch" ? OutageKind::Branch : OutageKind::Generator;
  row.outage.row = j.at("row").get<int>();
  row.from = j.at("from").get<long long>();
  row.to = j.at("to").is_null() ? 0 : j.at("to").get<long long>();
  row.islanding = j.at("islanding").get<bool>();
  // The islanding test must come first: converged is null in such a row, and get<bool>() throws on
  // null. The iterations below are guarded the same way.
  row.converged = !row.islanding && j.at("converged").get<bool>();
  row.iterations = row.islanding ? 0 : j.at("iterations").get<int>();
  row.minVm = RealOf(j.at("min_vm"));
  row.minVmBus = j.at("min_vm_bus").is_null() ? 0 : j.at("min_vm_bus").get<long long>();
  row.maxLoading = RealOf(j.at("max_loading"));
  row.maxLoadingRow = j.at("max_loading_row").is_null() ? 0 : j.at("max_loading_row").get<int>();
  for (const Json& v : j.at("voltage_violations")) {
    row.voltages.push_back({v.at("bus").get<long long>(), RealOf(v.at("vm")), RealOf(v.at("vmin")),
                            RealOf(v.at("vmax"))});
  }
  for (const Json& r : j.at("rating_violations")) {
    row.ratings.push_back({r.at("row").get<int>(), RealOf(r.at("loading"))});
  }
  row.cutOff = j.at("cut_off_buses").get<std::vector<long long>>();
  return row;
}

std::string Hex(std::uint64_t value) {
  // Room for sixteen digits and the terminator. Zero padding fixes the width, so 255 gives
  // 00000000000000ff. As text a digest keeps all 64 bits, even in a JSON reader that holds numbers
  // as doubles.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::string ContingencyCsv(const std::vector<OutageRow>& rows) {
  std::string out(CsvHeader);
  out += "\r\n";
  for (const OutageRow& row : rows) {
    const bool loaded = Solved(row) && std::isfinite(row.maxLoading);
    out += KindName(row.outage.kind);
    out += ',' + std::to_string(row.outage.row) + ',' + std::to_string(row.from) + ',';
    if (row.outage.kind == OutageKind::Branch) out += std::to_string(row.to);
    out += ',';
    out += Flag(row.islanding);
    out += ',';
    // From here on, columns go in pairs: a pair without values is a lone comma, which leaves both
    // cells empty and keeps the row at 13 columns. An islanding outage of branch 7, from bus 1 to
    // bus 2, gives branch,7,1,2,true followed by eight commas.
    if (!row.islanding) out += std::string(Flag(row.converged)) + ',' + std::to_string(row.iterations);
    else out += ',';
    out += ',';
    if (Solved(row)) out += Real(row.minVm) + ',' + std::to_string(row.minVmBus);
    else out += ',';
    out += ',';
    if (loaded) out += Real(row.maxLoading) + ',' + std::to_string(row.maxLoadingRow);
    else out += ',';
    out += ',';
    // Empty cells mean that the outage was not solved; 0,0 means that it was solved and nothing
    // lies beyond its limits.
    if (Solved(row)) out += std::to_string(row.voltages.size()) + ',' + std::to_string(row.ratings.size());
    else out += ',';
    out += "\r\n";
  }
  return out;
}

std::string ContingencyJson(const std::vector<OutageRow>& rows, const StudyHeading& heading) {
  const Counts c = Count(rows);
  std::string out = "{\n" + HeadingJson(heading);
  out += "  \"summary\": {\"outages\": " + std::to_string(rows.size()) +
         ", \"solved\": " + std::to_string(c.solved) + ", \"islanding\": " + std::to_string(c.islanding) +
         ", \"not_converged\": " + std::to_string(c.notConverged) +
         ", \"with_voltage_violations\": " + std::to_string(c.voltage) +
         ", \"with_rating_violations\": " + std::to_string(c.rating) + "},\n";
  // The rows come last because AppendRows leaves no comma after its list.
  AppendRows(rows, out);
  out += "}\n";
  return out;
}

std::string ContingencySummary(const std::vector<OutageRow>& rows) {
  const Counts c = Count(rows);
  std::string out = "\n" + std::string(BannerWidth, '=') + "\n  N-1 contingencies\n" +
                    std::string(BannerWidth, '=') + "\n\n";
  const std::pair<const char*, std::size_t> counts[] = {
      {"Outages", rows.size()},
      {"Solved", c.solved},
      {"Islanding (not solved)", c.islanding},
      {"Not converged", c.notConverged},
      {"With voltages outside VMIN..VMAX", c.voltage},
      {"With branches over RATE_A", c.rating}};
  // This first pass finds the longest label and the longest number, so the subtractions in the
  // second cannot fall below zero. The longest label has 32 characters, so Solved, with 6, is
  // followed by 28 spaces and then by the padding that right-aligns its count.
  std::size_t width = 0, digits = 0;
  for (const auto& [label, count] : counts) {
    width = std::max(width, std::string_view(label).size());
    digits = std::max(digits, std::to_string(count).size());
  }
  for (const auto& [label, count] : counts) {
    const std::string number = std::to_string(count);
    out += "  " + std::string(label) + std::string(width + 2 - std::string_view(label).size(), ' ') +
           std::string(digits - number.size(), ' ') + number + "\n";
  }
  // The ten worst of the solved outages by a value, in a table of the
  // outage, its buses and that value at its bus or branch.
  const auto worst = [&](const char* title, const std::vector<std::size_t>& at, TextColumn value,
                         TextColumn where, const auto& cells) {
    out += "\n  " + std::string(title) + "\n\n";
    if (at.empty()) {
      out += "  none\n";
      return;
    }
    std::vector<std::vector<std::string>> lines;
    for (const std::size_t i : at) {
      const OutageRow& r = rows[i];
      const bool branch = r.outage.kind == OutageKind::Branch;
      std::vector<std::string> line{std::string(KindName(r.outage.kind)) + " " + std::to_string(r.outage.row),
                                    std::to_string(r.from), branch ? std::to_string(r.to) : "-"};
      // The vector returned by cells lives until the loop ends, so its strings can be moved out.
      for (std::string& cell : cells(r)) line.push_back(std::move(cell));
      lines.push_back(std::move(line));
    }
    AppendTable(RowsTable({{"Outage", "", true}, {"From", "bus"}, {"To", "bus"}, value, where}, lines), out);
  };
  // The loading table needs the finite test, as a solved outage may have no rated branch in
  // service.
  worst("Highest loading, the ten worst outages",
        Worst(rows, [](const OutageRow& a, const OutageRow& b) { return a.maxLoading > b.maxLoading; },
              [](const OutageRow& r) { return std::isfinite(r.maxLoading); }),
        {"Loading", "(%)"}, {"Branch", "row"}, [](const OutageRow& r) {
          return std::vector<std::string>{Fixed(r.maxLoading, 2), std::to_string(r.maxLoadingRow)};
        });
  // Here the smaller value is the worse one. A solved outage has a lowest |V|, so the test accepts
  // each row.
  worst("Lowest |V|, the ten worst outages",
        Worst(rows, [](const OutageRow& a, const OutageRow& b) { return a.minVm < b.minVm; },
              [](const OutageRow&) { return true; }),
        {"|V|", "(p.u.)"}, {"At", "bus"}, [](const OutageRow& r) {
          return std::vector<std::string>{Fixed(r.minVm, 4), std::to_string(r.minVmBus)};
        });
  return out;
}

std::string ShardJson(const ShardFile& shard) {
  std::string out = "{\n" + HeadingJson(shard.heading);
  out += "  \"shard\": {\"index\": " + std::to_string(shard.index) + ", \"count\": " +
         std::to_string(shard.count) + ", \"begin\": " + std::to_string(shard.begin) +
         ", \"end\": " + std::to_string(shard.end) + ", \"outages\": " + std::to_string(shard.outages) +
         ", \"case_digest\": \"" + Hex(shard.caseDigest) + "\", \"list_digest\": \"" +
         Hex(shard.listDigest) + "\"},\n";
  AppendRows(shard.rows, out);
  out += "}\n";
  return out;
}

ShardFile ReadShardJson(std::string_view text, const std::string& name) {
  ShardFile shard;
  try {
    const Json doc = Json::parse(text);
    // Tested before the other members, so a file of another layout is refused for its format and
    // not for the first key it lacks. Both sides are strings: a numeric 1 in the file would make
    // get() throw.
    if (doc.at("format").get<std::string>() != JsonFormat) NotAShard(name, "another format");
    shard.heading.program = doc.at("program").get<std::string>();
    const Json& study = doc.at("case");
    shard.heading.input = study.at("input").get<std::string>();
    shard.heading.qLimits = study.at("q_limits").get<bool>();
    shard.heading.flatStart = study.at("flat_start").get<bool>();
    const Json& slice = doc.at("shard");
    shard.index = slice.at("index").get<int>();
    shard.count = slice.at("count").get<int>();
    shard.begin = slice.at("begin").get<std::size_t>();
    shard.end = slice.at("end").get<std::size_t>();
    shard.outages = slice.at("outages").get<std::size_t>();
    shard.caseDigest = std::stoull(slice.at("case_digest").get<std::string>(), nullptr, 16);
    shard.listDigest = std::stoull(slice.at("list_digest").get<std::string>(), nullptr, 16);
    for (const Json& row : doc.at("contingencies")) shard.rows.push_back(RowOf(row));
  } catch (const casefile::CaseFileError&) {
    // A refusal raised inside the try, such as the one for the format, is passed on with its own
    // wording.
    throw;
  } catch (const std::exception& failure) {
    // Malformed JSON, missing keys, wrong types and digests that stoull cannot read end here, as
    // one refusal with the cause in brackets. A shard is returned only after each member has been
    // read.
    NotAShard(name, failure.what());
  }
  return shard;
}

}  // namespace tevo::gridreport
