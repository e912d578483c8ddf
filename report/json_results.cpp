#include "report/json_results.h"

#include <cmath>
#include <variant>

#include <nlohmann/json.hpp>

#include "report/program_version.h"
#include "report/report_writer.h"
#include "report/result_rows.h"
#include "report/shortest_number.h"
#include "report/utf8_text.h"

namespace tevo {

namespace {

using Json = nlohmann::ordered_json;

constexpr int BaseMva = 100;  // the base of every per-unit value

bool IsContainer(const Json& value) { return value.is_object() || value.is_array(); }

// A container of plain values goes on one line; one that holds containers
// puts each member on a line of its own.
bool HoldsContainers(const Json& value) {
  for (const auto& member : value) {
    if (IsContainer(member)) return true;
  }
  return false;
}

// Appended piece by piece: g++ 12 at -O3 takes "literal" + string for an
// overlapping copy (a false -Wrestrict warning).
void NewLine(int indent, std::string& out) {
  out += '\n';
  out.append(static_cast<std::size_t>(2 * indent), ' ');
}

// The library writes the document's structure and its texts (escaped, UTF-8
// checked); the reals are written here, as the shortest text that reads back
// to the same double, and null when not finite.
std::string RealText(double x) { return std::isfinite(x) ? ShortestNumber(x) : "null"; }

void Write(const Json& value, int depth, std::string& out) {
  if (value.is_number_float()) {
    out += RealText(value.get<double>());
    return;
  }
  if (!IsContainer(value)) {
    out += value.dump();
    return;
  }
  const bool object = value.is_object();
  const bool multiline = HoldsContainers(value);
  out += object ? '{' : '[';
  bool first = true;
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (!first) out += ',';
    if (multiline) {
      NewLine(depth + 1, out);
    } else if (!first) {
      out += ' ';
    }
    first = false;
    if (object) {
      out += Json(member.key()).dump();
      out += ": ";
    }
    Write(*member, depth + 1, out);
  }
  if (multiline && !value.empty()) NewLine(depth, out);
  out += object ? '}' : ']';
}

// A cell as Write writes the same value.
struct CellJson {
  std::string operator()(long long i) const { return std::to_string(i); }
  std::string operator()(const std::string& text) const { return Json(text).dump(); }
  std::string operator()(double x) const { return RealText(x); }
};

// An array of one object per row, its members in the order of the keys,
// laid out as Write lays out such an array; each row is made, written and
// dropped in turn, without an object of the library's per row.
void WriteRows(const ResultTable& table, int depth, std::string& out) {
  if (table.count == 0) {
    out += "[]";
    return;
  }
  std::vector<std::string> keys;  // each quoted, with its colon
  for (const char* key : table.keys) keys.push_back(Json(key).dump() + ": ");
  out += '[';
  std::vector<ResultCell> cells;
  for (std::size_t r = 0; r < table.count; ++r) {
    if (r > 0) out += ',';
    NewLine(depth + 1, out);
    table.row(r, cells);
    out += '{';
    for (std::size_t c = 0; c < keys.size(); ++c) {
      if (c > 0) out += ", ";
      out += keys[c];
      out += std::visit(CellJson{}, cells[c]);
    }
    out += '}';
  }
  NewLine(depth, out);
  out += ']';
}

// The document's members in order: the case and its solution, the buses,
// the links and the losses.
template <typename Net>
std::string DocumentText(const Net& net, std::string_view inputPath, const RunStamp& stamp) {
  const Json head = {
      {"format", JsonFormatVersion},
      {"program", ProgramVersion},
      {"run", {{"time", RunTimeText(stamp.time)}, {"id", stamp.id}}},
      {"case",
       {{"input", Utf8Text(inputPath)},
        {"problem", Utf8Text(net.ProblemName)},
        {"base_mva", BaseMva},
        {"bus_count", net.NBus},
        {"link_count", net.NLink},
        {"swing_bus", net.BusOrder[1]}}},
      {"solution",
       {{"converged", !ReportWarns(net)},
        {"gauss_seidel_sweeps", net.SweepChange.size()},
        {"newton_steps", net.StepNorm.size()},
        {"norm", net.ConvergeNorm},
        {"norm_history", net.StepNorm},
        {"largest_mismatch", net.LargestMismatch},
        {"largest_mismatch_bus", net.LargestMismatchBus}}}};
  const Json losses = {{"p", net.Losses.re}, {"q", net.Losses.im}};

  std::string out = "{";
  const auto member = [&](std::string_view key) {
    if (out.size() > 1) out += ',';
    NewLine(1, out);
    out += Json(key).dump();
    out += ": ";
  };
  for (auto m = head.begin(); m != head.end(); ++m) {
    member(m.key());
    Write(*m, 1, out);
  }
  member("buses");
  WriteRows(BusResultTable(net), 1, out);
  member("links");
  WriteRows(LinkResultTable(net), 1, out);
  member("losses");
  Write(losses, 1, out);
  NewLine(0, out);
  out += "}\n";
  return out;
}

}  // namespace

std::string JsonResults(const Network& net, std::string_view inputPath, const RunStamp& stamp) {
  return DocumentText(net, inputPath, stamp);
}

std::string JsonResults(const LargeNetwork& net, std::string_view inputPath,
                        const RunStamp& stamp) {
  return DocumentText(net, inputPath, stamp);
}

}  // namespace tevo
