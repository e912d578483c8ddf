/*
 * Takes one command line argument through a full case: the file is recognised, read into a grid,
 * solved, and written out as a report and the result files asked for. Until the format is
 * recognised the function may return nothing, and it has then written no line and created no file.
 * From there on it ends with an exit code or by RunStop. The grid, its admittance matrix and the
 * solution are built once and passed to each later stage. Output names are tried before the solve,
 * so that a long run does not end on a file that cannot be created.
 */
#include "driver/full_case.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "casefile/case_file_error.h"
#include "casefile/case_format.h"
#include "casefile/source_checks.h"
#include "console/console_routines.h"
#include "console/run_stop.h"
#include "driver/case_argument.h"
#include "driver/contingency_run.h"
#include "driver/result_files.h"
#include "driver/stage_timings.h"
#include "flow/grid_solution.h"
#include "grid/admittance_matrix.h"
#include "grid/build_grid.h"
#include "gridreport/full_csv.h"
#include "gridreport/full_json.h"
#include "gridreport/full_report.h"
#include "gridreport/full_svg.h"
#include "network/settings.h"
#include "platform/case_names.h"
#include "platform/run_id.h"

namespace tevo {

namespace {

// Three decimals and an exponent: 0.00001234 gives "1.234E-05". The longest finite double needs 11
// characters here, so 32 leave room.
std::string Scientific(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3E", value);
  return text;
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 buses".
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The progress of the solve, one line per Newton step and limit round.
class ProgressLines : public flow::FlowObserver {
 public:
  // Keeps a reference, so the console must outlive this object; RunFullCase holds both for the
  // whole solve.
  explicit ProgressLines(Console& console) : console_(console) {}
  void NewtonStep(int step, double mismatch) override {
    console_.WriteLine("Newton step " + std::to_string(step) + ": largest mismatch " +
                       Scientific(mismatch) + " p.u.");
  }
  void LimitRound(int round, int generatorsFixed) override {
    console_.WriteLine("Reactive limits, round " + std::to_string(round) + ": " +
                       Counted(static_cast<std::size_t>(generatorsFixed), "generator", "generators") +
                       " fixed at a limit; solving again");
  }

 private:
  Console& console_;
};

// The case file's name without its folder and its last extension, with the
// folder: "cases/case118.m" gives "cases/case118".
std::string WithoutExtension(const std::string& argument) {
  // A dot counts only behind the first character of the file name. One in a folder name is left
  // alone, and a file named ".m" keeps its whole name. "case.v2.m" loses only ".m".
  const std::size_t file = DirectoryPart(argument).size();
  const std::size_t dot = argument.rfind('.');
  return dot != std::string::npos && dot > file ? argument.substr(0, dot) : argument;
}

// Zero padding keeps the width fixed: hour 7, minute 5, second 9 gives "07:05:09".
std::string Stamp(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// A full case has the limits of --large: at most 10,000,000 buses, branches
// and generators.
void RefuseTooLarge(const casefile::SourceCase& source) {
  // The order here decides which count is named when more than one is too large: buses, then
  // branches, then generators.
  const std::pair<std::size_t, const char*> counts[] = {
      {source.buses.size(), "buses"},
      {source.branches.size(), "branches"},
      {source.generators.size(), "generators"}};
  for (const auto& [count, what] : counts) {
    // A count equal to the limit passes; only a larger one is refused.
    if (static_cast<double>(count) > MaxLargeCount) {
      casefile::Refuse(source.source, 0,
                       "the case has " + std::to_string(count) + " " + what +
                           "; at most 10,000,000 are read.");
    }
  }
}

// The stop carries no text because CheckIo has shown the failure already; ProgramMain then only
// flushes the console.
void StopIfFailed(bool ok) {
  if (!ok) throw RunStop("");
}

// Limits that cannot be met are tested first, because that outcome needs another explanation than
// running out of Newton steps. Both texts tell the user that the report was still written and
// holds an unconverged state.
std::string NoConvergenceWarning(const flow::GridSolution& solution, const std::string& report) {
  if (solution.limitsInfeasible) {
    return "Warning: every generator still holding its voltage is past its reactive limit on "
           "the same side; the limits cannot all be met. The report " +
           report + " shows the last solution.";
  }
  return "Warning: no convergence after " +
         Counted(static_cast<std::size_t>(solution.newtonSteps), "Newton step", "Newton steps") +
         " (largest mismatch " + Scientific(solution.mismatch) + " p.u.); the report " + report +
         " shows the last iterate.";
}

}  // namespace

// The early returns hand the argument back to the caller's other path, so nothing above the
// creation of the report may print or leave a file behind.
std::optional<int> RunFullCase(const Options& options, Console& console, OutputFile& report,
                               DateTime (*clock)()) {
  StageTimings timings;
  // The caller must have made sure that there is a case name; an empty list is not tested here.
  const std::string& argument = options.cases[0];
  if (!CaseNamesFit(argument)) return std::nullopt;
  CaseFolder folder;
  if (folder.Open(DirectoryPart(argument)) != 0) return std::nullopt;
  // A .PRN table of that name comes first, as it always has.
  if (EntryExists(folder.Fd(), NameCaseFiles(folder.Fd(), argument).inputFile)) return std::nullopt;
  const std::string fileName = FilePart(argument);
  // An argument that ends in a folder separator has no file name and is handed back, as is one
  // that names a folder.
  if (fileName.empty() || !IsRegularFile(folder.Fd(), fileName)) return std::nullopt;
  InputFile input;
  if (input.Open(folder, fileName) != 0) return std::nullopt;
  std::string text;
  const int code = input.ReadAll(text, MaxLargeInputBytes);
  // A file over the size limit is handed back like an unknown one, while any other read error ends
  // the run.
  if (code == EFBIG) return std::nullopt;
  if (code != 0) IoErrorStop(code);
  // The last test that can decline the argument. Past this line a problem with the file is an
  // error told to the user.
  if (casefile::RecognizeCaseFormat(text) == casefile::CaseFormat::Unknown) return std::nullopt;

  // The report and the result files, named as for a .PRN of the same name,
  // checked before anything is solved.
  const std::string reportName = FormCaseName(WithoutExtension(argument), ReportExtension);
  const std::string reportFile = FindCaseFile(folder.Fd(), FilePart(reportName));
  // The last argument marks a full case, which adds the generator table to the files of --csv.
  const ResultFiles resultFiles(options, folder, reportName, true);
  bool ok = false;
  const int created = report.Create(folder, reportFile, input);
  // Tested apart from the other codes because it has wording of its own: the report would replace
  // the case being read.
  if (created == OutputIsTheInput) {
    throw RunStop(TextWithName("Cannot Create Output File: ", report.Path(), " is the input file."));
  }
  CheckIo(console, created, ok, "Cannot Create Output File");
  StopIfFailed(ok);
  resultFiles.Check(console, input);

  // 1. The case, read.
  console.WriteLine("Reading " + argument);
  casefile::SourceCase source;
  grid::Grid grid;
  // Reading, the size check and the grid building share one handler, so a CaseFileError from each
  // of them becomes a stop with that error's own text.
  try {
    source = casefile::ReadCase(text, argument);
    // Comes before the grid is built, so that no model is set up for a case that will be refused.
    RefuseTooLarge(source);
    // 2. The model: the grid and its admittance matrix.
    grid = grid::BuildGrid(source);
  } catch (const casefile::CaseFileError& failure) {
    throw RunStop(failure.what());
  }
  // Assigning a fresh string gives up the file's text before the memory-hungry stages; clear()
  // would keep the capacity.
  text = std::string();
  timings.EndStage("read");
  // Built after the "read" stage has ended, so its time counts towards "solve".
  const grid::AdmittanceMatrix ybus = grid::BuildAdmittance(grid);
  console.WriteLine(Counted(grid.buses.size(), "bus", "buses") + ", " +
                    Counted(grid.branches.size(), "branch", "branches") + ", " +
                    Counted(grid.generators.size(), "generator", "generators") + "; base " +
                    casefile::ShowNumber(grid.baseMva) + " MVA");

  // 3. The start, 4. the Newton solve with its limit rounds, 5. the results.
  flow::GridFlowOptions flowOptions;
  flowOptions.flatStart = options.flatStart;
  flowOptions.qLimits = options.qLimits;
  ProgressLines progress(console);
  // The vector is moved into SolveFlow below and must not be used afterwards.
  std::vector<grid::Complex> start = flow::StartVoltages(grid, flowOptions.flatStart);
  flow::GridSolution solution =
      flow::SolveFlow(grid, ybus, std::move(start), flowOptions, &progress);
  // Runs for an unconverged solution too, since the report shows the last iterate in that case.
  flow::ComputeResults(grid, ybus, solution);
  timings.EndStage("solve");
  // Has to come before the report is written, because WithSummary extends the report's text.
  const ContingencyRun contingencies(options, console, folder, reportName, input, grid, ybus,
                                     solution);
  if (contingencies.Studied()) timings.EndStage("contingencies");

  // 6. The report, whole, then renamed over the old one.
  gridreport::FullReportHeading heading;
  heading.input = argument;
  // Time and id are taken once, after the solve, so the report and the result files of one run
  // carry the same stamp.
  heading.stamp = RunStamp{clock(), NewRunId()};
  heading.time = Stamp(heading.stamp.time);
  if (options.flatStart) heading.options.push_back("--flat-start");
  if (options.qLimits) heading.options.push_back("--q-limits");
  console.Flush();
  // What every report and result file shows, worked out once.
  const gridreport::GridResults results = gridreport::WorkOutResults(grid, solution);
  const gridreport::SolvedCase solved{grid, solution, results};
  // The report is put in place before the result files. If one of those fails later, the run stops
  // with the new report already saved.
  CheckIo(console, report.Commit(contingencies.WithSummary(gridreport::FullReportText(solved, heading))), ok,
          "Error Writing. Check output disk.");
  StopIfFailed(ok);
  timings.EndStage("report");

  // 7. The result files.
  const gridreport::FullCsv csv =
      options.csv ? gridreport::FullCsvTexts(solved, heading.stamp.id)
                  : gridreport::FullCsv{};
  // Texts are made on request, so JSON and the picture cost nothing unless wanted. The three
  // tables come from the single call above; without --csv they are empty, but then no file asks
  // for them.
  resultFiles.Write(
      console,
      [&](ResultFiles::Content content) {
        switch (content) {
          case ResultFiles::Content::Json: return gridreport::FullJsonText(solved, heading);
          case ResultFiles::Content::Buses: return csv.buses;
          case ResultFiles::Content::Links: return csv.links;
          case ResultFiles::Content::Generators: return csv.generators;
          case ResultFiles::Content::Picture: return gridreport::FullSvgText(solved, heading);
        }
        return std::string();
      },
      input);
  contingencies.Write(console, input);
  timings.EndStage("files");

  console.WriteLine(solution.converged
                        ? "Solved in " + Counted(static_cast<std::size_t>(solution.newtonSteps),
                                                 "Newton step", "Newton steps") +
                              " (largest mismatch " + Scientific(solution.mismatch) + " p.u.)"
                        : std::string("Not solved"));
  console.WriteLine("Output saved in file " + report.Path());
  for (const std::string& path : resultFiles.Paths()) console.WriteLine("Output saved in file " + path);
  for (const std::string& path : contingencies.Paths()) console.WriteLine("Output saved in file " + path);
  // The input stays open until here because each output is compared with it on creation.
  if (const int closed = input.Close(); closed != 0) IoErrorStop(closed);
  if (!solution.converged) console.Warn(NoConvergenceWarning(solution, report.Path()));
  console.ShowWarnings();
  if (options.timings) {
    timings.Count("newton steps " + std::to_string(solution.newtonSteps) + ", factorisations " +
                  std::to_string(solution.factorisations) + ", limit rounds " +
                  std::to_string(solution.limitRounds));
    for (const std::string& line : timings.Lines()) console.WriteErrorLine(line);
  }
  console.Flush();
  // An unconverged run has written the same files as a converged one; only the exit code and the
  // messages tell them apart.
  return solution.converged ? ExitSuccess : ExitNotConverged;
}

}  // namespace tevo
