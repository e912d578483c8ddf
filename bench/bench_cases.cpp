/*
 * Loads the benchmark inputs into memory as name and bytes, then runs the stages of a solve on
 * them through a caller's network and console. The stages build on each other in the same network:
 * ReadCase fills it, GaussSeidel gives the start, Newton refines that, and FormatReport turns the
 * result into text. SolveInProcess runs this whole chain, while a benchmark can call the stages
 * one by one in the same order. StepCountingDevice stands apart and picks step numbers out of the
 * console output.
 */
#include "bench/bench_cases.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "network/reader.h"
#include "network/settings.h"
#include "report/report_writer.h"
#include "solver/gauss_seidel.h"
#include "solver/newton.h"

namespace tevo::bench {

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void AddFolder(std::vector<BenchCase>& cases, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".PRN") files.push_back(entry.path());
  }
  // The order of a directory_iterator is unspecified, so sorting keeps the cases in the same order
  // on every machine.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    cases.push_back({file.stem().string(), ReadBytes(file)});
  }
}

}  // namespace

std::vector<BenchCase> LoadBenchCases() {
  std::vector<BenchCase> cases;
  cases.push_back({"SAMPLE", ReadBytes(std::filesystem::path(TEVO_EXAMPLES) / "SAMPLE.PRN")});
  AddFolder(cases, TEVO_BENCH_CASES);
  AddFolder(cases, TEVO_BENCH_SLOW);
  return cases;
}

void StepCountingDevice::Out(std::string_view bytes) {
  static constexpr std::string_view Mark = "Newton Step ";
  pending_.append(bytes);
  std::size_t at;
  // A mark and its number may arrive in pieces: "Newton Step 1" waits in pending_, and a following
  // "2 " completes it, so lastStep_ becomes 12 and not 1.
  while ((at = pending_.find(Mark)) != std::string::npos) {
    std::size_t end = at + Mark.size();
    while (end < pending_.size() && pending_[end] >= '0' && pending_[end] <= '9') ++end;
    if (end == pending_.size()) break;  // the number may go on in the next piece
    lastStep_ = std::stoi(pending_.substr(at + Mark.size(), end - at - Mark.size()));
    pending_.erase(0, end);
  }
  if (pending_.size() > 64 && pending_.find(Mark) == std::string::npos) {
    // The 12 characters kept are enough to hold the beginning of a mark cut off at the end of this
    // piece.
    pending_.erase(0, pending_.size() - Mark.size());
  }
}

int StepCountingDevice::LastStep() const {
  static constexpr std::string_view Mark = "Newton Step ";
  const std::size_t at = pending_.rfind(Mark);
  // A number still waiting at the end of pending_ is newer than lastStep_, so it wins once it has
  // a digit.
  if (at == std::string::npos || at + Mark.size() == pending_.size()) return lastStep_;
  return std::stoi(pending_.substr(at + Mark.size()));
}

void ReadCase(Network& net, const BenchCase& c, Console& console) {
  InputText input(c.bytes);
  net.NewtonIter = 0;
  net.RandomState = 0;  // as at the start of a run
  ReadNetwork(net, input, console);
}

void GaussSeidel(Network& net, Console& console) {
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
}

void Newton(Network& net, Console& console) { NewtonRaphson(net, console, NewtonTol, NewtonMaxIter); }

std::string FormatReport(const Network& net, const BenchCase& c, Console& console) {
  ReportText text(console);
  WriteReport(net, text, false, c.name + ".PRN", BenchDate);
  return text.Text();
}

std::string SolveInProcess(Network& net, const BenchCase& c, Console& console) {
  ReadCase(net, c, console);
  ScreenReport screen(console);
  // This report goes to the console before the solve and is not part of the returned text.
  WriteReport(net, screen, false, c.name + ".PRN", BenchDate);
  GaussSeidel(net, console);
  Newton(net, console);
  return FormatReport(net, c, console);
}

}  // namespace tevo::bench
