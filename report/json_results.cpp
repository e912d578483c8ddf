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

Json Cell(const ResultCell& cell) {
  return std::visit([](const auto& value) { return Json(value); }, cell);
}

// One object per row, its members in the order of the keys.
Json Objects(const ResultTable& table) {
  Json list = Json::array();
  for (const auto& row : table.rows) {
    Json object = Json::object();
    for (std::size_t c = 0; c < table.keys.size(); ++c) object[table.keys[c]] = Cell(row[c]);
    list.push_back(std::move(object));
  }
  return list;
}

template <typename Net>
Json Document(const Net& net, std::string_view inputPath) {
  Json doc = Json::object();
  doc["format"] = JsonFormatVersion;
  doc["program"] = ProgramVersion;
  doc["case"] = {{"input", Utf8Text(inputPath)},   {"problem", Utf8Text(net.ProblemName)},
                 {"base_mva", BaseMva},            {"bus_count", net.NBus},
                 {"link_count", net.NLink},        {"swing_bus", net.BusOrder[1]}};
  doc["solution"] = {{"converged", !ReportWarns(net)},
                     {"gauss_seidel_sweeps", net.SweepChange.size()},
                     {"newton_steps", net.StepNorm.size()},
                     {"norm", net.ConvergeNorm},
                     {"norm_history", net.StepNorm}};
  doc["buses"] = Objects(BusResultTable(net));
  doc["links"] = Objects(LinkResultTable(net));
  doc["losses"] = {{"p", net.Losses.re}, {"q", net.Losses.im}};
  return doc;
}

bool IsContainer(const Json& value) { return value.is_object() || value.is_array(); }

// A container of plain values goes on one line; one that holds containers
// puts each member on a line of its own.
bool HoldsContainers(const Json& value) {
  for (const auto& member : value) {
    if (IsContainer(member)) return true;
  }
  return false;
}

// The library writes the document's structure and its texts (escaped, UTF-8
// checked); the reals are written here, as the shortest text that reads back
// to the same double, and null when not finite.
void Write(const Json& value, int depth, std::string& out) {
  if (value.is_number_float()) {
    const double x = value.get<double>();
    out += std::isfinite(x) ? ShortestNumber(x) : "null";
    return;
  }
  if (!IsContainer(value)) {
    out += value.dump();
    return;
  }
  const bool object = value.is_object();
  const bool multiline = HoldsContainers(value);
  // Appended piece by piece: g++ 12 at -O3 takes "literal" + string for an
  // overlapping copy (a false -Wrestrict warning).
  const auto newLine = [&](int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(2 * indent), ' ');
  };
  out += object ? '{' : '[';
  bool first = true;
  for (auto member = value.begin(); member != value.end(); ++member) {
    if (!first) out += ',';
    if (multiline) {
      newLine(depth + 1);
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
  if (multiline && !value.empty()) newLine(depth);
  out += object ? '}' : ']';
}

template <typename Net>
std::string DocumentText(const Net& net, std::string_view inputPath) {
  std::string out;
  Write(Document(net, inputPath), 0, out);
  out += "\n";
  return out;
}

}  // namespace

std::string JsonResults(const Network& net, std::string_view inputPath) {
  return DocumentText(net, inputPath);
}

std::string JsonResults(const LargeNetwork& net, std::string_view inputPath) {
  return DocumentText(net, inputPath);
}

}  // namespace tevo
