#include "driver/driver.h"

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "console/console_routines.h"
#include "console/run_stop.h"
#include "driver/case_argument.h"
#include "driver/full_case.h"
#include "driver/options.h"
#include "driver/result_files.h"
#include "driver/stage_timings.h"
#include "network/reader.h"
#include "network/settings.h"
#include "platform/case_names.h"
#include "platform/quiet_device.h"
#include "platform/run_id.h"
#include "report/program_version.h"
#include "report/report_writer.h"
#include "report/usage.h"
#include "solver/gauss_seidel.h"
#include "solver/large_gauss_seidel.h"
#include "solver/large_newton.h"
#include "solver/newton.h"

namespace tevo {

namespace {

// A report whose Newton iteration stopped short: standard error says so, so
// that the exit status is not the only sign.
void WarnOfNoConvergence(Console& console, int steps, double norm, const std::string& report) {
  console.Warn("Warning: no convergence after " + std::to_string(steps) +
               (steps == 1 ? " Newton step" : " Newton steps") + " (norm " + NormText(norm) +
               "); the report " + report + " shows the last iterate.");
}

// A failed open or create has shown its message already.
void StopIfFailed(bool ok) {
  if (!ok) throw RunStop("");
}

}  // namespace

std::unique_ptr<Network> AllocateNetwork() {
  try {
    return std::make_unique<Network>();
  } catch (const std::bad_alloc&) {
    FatalError("Not enough memory for the network matrices.");
  }
}

namespace {

// The large tables are sized by the reader, once the counts are known.
std::unique_ptr<Network> AllocateTables(const Network*) { return AllocateNetwork(); }
std::unique_ptr<LargeNetwork> AllocateTables(const LargeNetwork*) {
  return std::make_unique<LargeNetwork>();
}

// The run of one case, from the cleared screen to the closing line; the
// usage screen when the command line names no single case. Net is the kind
// of tables: the fixed ones, or those of --large.
template <typename Net>
int RunCase(const Options& options, Console& console, OutputFile& report, Clock clock) {
  StageTimings timings;
  // 1. The text screen, cleared.
  console.Reset();

  // 2. The tables and the four matrices, allocated once.
  const std::unique_ptr<Net> network = AllocateTables(static_cast<const Net*>(nullptr));
  Net& net = *network;

  // 3. ComplexMinusOne is a compile-time constant; only the counter is set.
  net.NewtonIter = 0;

  // 4. The argument.
  if (options.help || options.cases.size() != 1) {
    ShowUsage(console);
    if (options.help) {
      console.WriteLn();
      for (const std::string& line : OptionHelpLines()) console.WriteLine(line);
    }
    console.Flush();
    if (!options.help && !options.reordered.empty()) {
      console.WriteErrorLine("Options come before the case name: " + options.reordered);
    }
    return options.help ? ExitSuccess : ExitUsage;
  }

  // 5. The names, whole: a name cut to its 255 characters could name
  // another file, the input itself among them.
  const std::string& argument = options.cases[0];
  if (!CaseNamesFit(argument)) {
    const std::string name = std::string(argument).append(".PRN");
    throw RunStop(TextWithName("Case name too long: ", name,
                               " would have " + std::to_string(name.size()) +
                                   " characters, at most " +
                                   std::to_string(MaxFileNameLength) + "."));
  }

  // A folder is no case: its files would be the hidden .PRN and .SOL in it.
  if (argument.empty()) throw RunStop("Case name missing: the argument is empty.");
  if (NamesAFolder(argument)) {
    throw RunStop(TextWithName("Case name missing: \"", argument, "\" names a folder, not a case."));
  }

  // 6. The case's folder, opened once, and the input file in it.
  bool ok = false;
  CaseFolder folder;
  int code = folder.Open(DirectoryPart(argument));
  const CaseFiles files = NameCaseFiles(folder.Fd(), argument);
  const std::string& InputName = files.inputName;
  const ResultFiles resultFiles(options, folder, files.reportName);
  InputFile inputFile;
  if (code == 0) code = inputFile.Open(folder, files.inputFile);
  CheckIo(console, code, ok, "File ", InputName, " Not Found");
  StopIfFailed(ok);

  // 7. The report: checked, and its temporary file created; then the result
  // files the options ask for, checked. None may replace the file being read.
  code = report.Create(folder, files.reportFile, inputFile);
  if (code == OutputIsTheInput) {
    throw RunStop(TextWithName("Cannot Create Output File: ", report.Path(), " is the input file."));
  }
  CheckIo(console, code, ok, "Cannot Create Output File");
  StopIfFailed(ok);
  resultFiles.Check(console, inputFile);

  // 8. The reading frame.
  console.ClrScr();
  DrawFrame(console, 1, 1, 80, 23);
  console.GotoXY(26, 11);
  console.Write("AC LOAD FLOW: READING INPUT FILE: " + InputName);

  // 9. The case, read into the tables.
  std::string inputBytes;
  const std::size_t maxBytes = options.large ? MaxLargeInputBytes : MaxInputBytes;
  code = inputFile.ReadAll(inputBytes, maxBytes);
  if (code == EFBIG) {
    throw RunStop(TextWithName("File ", InputName,
                               " is larger than " + std::to_string(maxBytes >> 20) + " MiB."));
  }
  if (code != 0) IoErrorStop(code);
  InputText input(std::move(inputBytes), InputName);
  ReadNetwork(net, input, console);
  timings.EndStage("read");
  if (options.contingencies || options.mergeContingencies) {
    console.Warn("Warning: the contingency study applies to standard case files only; " + InputName +
                 " is solved alone, as the .PRN format says.");
  }
  if (options.qLimits || options.flatStart) {
    console.Warn("Warning: --q-limits and --flat-start apply to standard case files only; " +
                 InputName + " is solved as the .PRN format says.");
  }

  // 10. The input and starting state on the screen. A quiet run shows
  // nothing and waits for no key, so it does not format them: the pages of a
  // large case take about as long as its solution.
  if (!options.quiet) {
    ScreenReport screen(console);
    WriteReport(net, screen, net.ReviewFlag, InputName, clock());
  }

  if (!options.quiet) timings.EndStage("screen");

  // 11. The progress line.
  console.WriteLn();
  console.WriteLn();
  console.Write("Working...");

  // 12. The Gauss-Seidel start.
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);

  // 13. The Newton-Raphson solution.
  const int newtonSteps = NewtonRaphson(net, console, NewtonTol, NewtonMaxIter);
  timings.EndStage("solve");

  // 14. The report file: the whole text, then the rename over the old one.
  // The console goes out first, so a console that cannot be written stops
  // the run before the report is replaced. The result files follow, with
  // the heading's time in their stamp.
  const RunStamp stamp{clock(), NewRunId()};
  ReportText text(console);
  WriteReport(net, text, false, InputName, stamp.time);
  console.Flush();
  CheckIo(console, report.Commit(text.Text()), ok, "Error Writing. Check output disk.");
  StopIfFailed(ok);
  timings.EndStage("report");
  resultFiles.Write(console, net, folder.Name() + files.inputFile, inputFile, stamp);
  timings.EndStage("files");

  // 15. The closing screen.
  console.WriteLn();
  console.ClrScr();
  console.WriteLine("Output saved in file " + report.Path());
  for (const std::string& path : resultFiles.Paths()) {
    console.WriteLine("Output saved in file " + path);
  }

  // 16. The input file closed (the report was closed before its rename),
  // and the console's last bytes out.
  if (const int closed = inputFile.Close(); closed != 0) IoErrorStop(closed);
  const bool converged = !ReportWarns(net);
  if (!converged) WarnOfNoConvergence(console, newtonSteps, net.ConvergeNorm, report.Path());
  console.ShowWarnings();
  if (options.timings) {
    timings.Count("gauss-seidel sweeps " + std::to_string(net.SweepChange.size()) +
                  ", newton steps " + std::to_string(newtonSteps) + ", factorisations " +
                  std::to_string(net.Factorisations));
    for (const std::string& line : timings.Lines()) console.WriteErrorLine(line);
  }
  console.Flush();
  return converged ? ExitSuccess : ExitNotConverged;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, Console& console, OutputFile& report,
               Clock clock) {
  const Options options = ParseOptions(args);
  if (!options.unknown.empty()) {
    console.WriteErrorLine("Unknown option \"" + options.unknown + "\". Try \"tevo --help\".");
    return ExitUsage;
  }
  if (!options.invalid.empty()) {
    console.WriteErrorLine(options.invalid + " Try \"tevo --help\".");
    return ExitUsage;
  }
  if (options.version) {
    console.WriteLine(ProgramVersion);
    console.Flush();
    return ExitSuccess;
  }

  // A quiet run of a case writes its screen nowhere; the usage screen is
  // still shown.
  // A merge names the case, then the slices' files.
  const bool oneCase =
      options.cases.size() == 1 || (options.mergeContingencies && !options.cases.empty());
  std::optional<QuietDevice> quietDevice;
  std::optional<Console> quietConsole;
  if (options.quiet && !options.help && oneCase) {
    quietDevice.emplace(console.Device());
    quietConsole.emplace(*quietDevice);
  }
  Console& screen = quietConsole ? *quietConsole : console;
  try {
    if (!options.help && oneCase) {
      if (const std::optional<int> code = RunFullCase(options, screen, report, clock)) return *code;
      if (options.mergeContingencies) {
        throw RunStop("--merge-contingencies: " + options.cases[0] + " is not a standard case file.");
      }
    }
    return options.large ? RunCase<LargeNetwork>(options, screen, report, clock)
                         : RunCase<Network>(options, screen, report, clock);
  } catch (...) {
    // The warnings come before the stop's message. A standard output that
    // cannot be written must not replace that message: it fails again once
    // the message is out.
    try {
      screen.ShowWarnings();
    } catch (const RunStop&) {
    }
    throw;
  }
}

}  // namespace tevo
