/*
 * Turns a solved case into the text of one JSON object. The short members are gathered in a Json
 * value first and copied one at a time into a JsonDocument, while the buses and links come as
 * ResultTables whose rows are made as they are written. Both public overloads run the same
 * template, so the two kinds of network give the same keys in the same order.
 */
#include "report/json_results.h"

#include "report/json_layout.h"
#include "report/program_version.h"
#include "report/report_writer.h"
#include "report/result_rows.h"
#include "report/utf8_text.h"

namespace tevo {

namespace {

constexpr int BaseMva = 100;  // the base of every per-unit value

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

  JsonDocument document;
  // Json keeps the order of insertion, so the members come out as head lists them. They go in
  // singly to stand beside the buses and links, not in an object around them.
  for (auto m = head.begin(); m != head.end(); ++m) document.Member(m.key(), *m);
  document.Rows("buses", BusResultTable(net));
  document.Rows("links", LinkResultTable(net));
  document.Member("losses", losses);
  // Finish moves the text out of the document, so it has to be the last call.
  return document.Finish();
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
