// Signals that end a run: none leaves a temporary file behind, and the
// earlier report is either untouched or replaced by a complete new one. The
// run is held inside the window with a pipe as its input, and the same tests
// run the build that uses a named temporary file.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/signal_cleanup.h"
#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;


const std::string Earlier = "earlier report\r\n";

struct Build {
  const char* name;
  std::string binary;
  bool named;
};

void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

const Build Builds[] = {
    {"Unnamed", TEVO_BINARY, false},
    {"Named", TEVO_NAMED_TEMPORARY_BINARY, true},
};

std::vector<int> CaughtSignals() {
  int signals[64];
  const int n = TerminatingSignals(signals, 64);
  return std::vector<int>(signals, signals + n);
}

bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// True once the run has its temporary report in folder: a named entry, or
// an open file of the folder without a name.
bool HasTemporary(pid_t pid, const std::filesystem::path& folder, bool named) {
  if (named) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind(".tevo-", 0) == 0) return true;
    }
    return false;
  }
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind(std::filesystem::canonical(folder).string() + "/#", 0) == 0) return true;
  }
  return false;
}

class Signals : public ::testing::TestWithParam<Build> {
 protected:
  // A signal's default action may dump core into the case folder.
  void SetUp() override {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, Signals, ::testing::ValuesIn(Builds),
                         [](const auto& info) { return std::string(info.param.name); });

// The run waits on its input, a pipe, with its temporary report made; each
// terminating signal then ends it.
TEST_P(Signals, EverySignalInsideTheWindowLeavesNoTemporaryFile) {
  std::vector<int> signals = CaughtSignals();
  if (!GetParam().named) signals.push_back(SIGKILL);  // an unnamed file needs no cleanup
  for (const int sig : signals) {
    ScratchDir dir;
    dir.Write("CASE1.SOL", Earlier);
    const auto input = dir.Path() / "CASE1.PRN";
    ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
    RunOptions options;
    options.program = GetParam().binary;
    bool inWindow = false;
    options.whileRunning = [&](pid_t pid) {
      const int writer = ::open(input.c_str(), O_WRONLY);  // until the run opens its input
      inWindow = WaitFor([&] { return HasTemporary(pid, dir.Path(), GetParam().named); });
      ::kill(pid, sig);
      ::close(writer);
    };
    const RunResult run = RunTevo({"case1"}, dir.Path(), options);
    EXPECT_TRUE(inWindow) << strsignal(sig);
    EXPECT_EQ(run.exitCode, 128 + sig) << strsignal(sig);
    EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"})) << strsignal(sig);
    EXPECT_EQ(dir.Read("CASE1.SOL"), Earlier) << strsignal(sig);
  }
}

// The folder is renamed while the run waits for its input: the report is
// written into the folder where it now is, and nothing is left anywhere.
TEST_P(Signals, AFolderMovedDuringTheRunGetsTheReport) {
  ScratchDir dir;
  dir.Write("sub/CASE1.SOL", Earlier);
  const auto input = dir.Path() / "sub" / "CASE1.PRN";
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  RunOptions options;
  options.program = GetParam().binary;
  options.whileRunning = [&](pid_t pid) {
    const int writer = ::open(input.c_str(), O_WRONLY);
    EXPECT_TRUE(WaitFor([&] { return HasTemporary(pid, dir.Path() / "sub", GetParam().named); }));
    std::filesystem::rename(dir.Path() / "sub", dir.Path() / "moved");
    const std::string sample = SampleText();
    EXPECT_EQ(::write(writer, sample.data(), sample.size()), static_cast<ssize_t>(sample.size()));
    ::close(writer);
  };
  const RunResult run = RunTevo({"sub/case1"}, dir.Path(), options);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.List(), Names{"moved"});
  EXPECT_EQ(dir.List("moved"), (Names{"CASE1.PRN", "CASE1.SOL"}));
  EXPECT_NE(dir.Read("moved/CASE1.SOL").find("Solution Found in"), std::string::npos);
}

// A stack too small for the run ends it by a signal, which leaves nothing.
TEST_P(Signals, AStackOverflowLeavesNoTemporaryFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "a sanitizer build takes the faults itself";
#else
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  dir.Write("CASE1.SOL", Earlier);
  RunOptions options;
  options.program = GetParam().binary;
  options.shellPrefix = "ulimit -s 100";
  const RunResult run = RunTevo({"case1"}, dir.Path(), options);
  EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 128 + SIGSEGV) << run.exitCode;
  EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"}));
  if (run.exitCode != 0) {
    EXPECT_EQ(dir.Read("CASE1.SOL"), Earlier);
  }
#endif
}

// A random terminating signal at a random time, TEVO_SIGNAL_RACE_RUNS times
// (100 by default).
TEST(SignalRace, NoRunLeavesATemporaryFileOrAPartReport) {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  const char* count = std::getenv("TEVO_SIGNAL_RACE_RUNS");
  const int runs = count != nullptr ? std::atoi(count) : 100;

  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  const auto start = std::chrono::steady_clock::now();
  const RunResult reference = RunTevo({"case1"}, dir.Path());
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(reference.exitCode, 0);
  const std::string complete = ReportBody(dir.Read("CASE1.SOL"));

  // SIGKILL too where the temporary report has no name until it is complete.
  const std::vector<int> signals = CaughtSignals();
  std::vector<int> withKill = signals;
  withKill.push_back(SIGKILL);
  std::mt19937 random(12);
  int replaced = 0, untouched = 0;
  for (int i = 0; i < runs; ++i) {
    const Build& build = Builds[i % 2];
    const std::vector<int>& choice = build.named ? signals : withKill;
    const int sig = choice[random() % choice.size()];
    const auto delay = std::chrono::microseconds(random() % (2 * took.count() + 1));
    dir.Write("CASE1.SOL", Earlier);
    RunOptions options;
    options.program = build.binary;
    options.whileRunning = [&](pid_t pid) {
      std::this_thread::sleep_for(delay);
      ::kill(pid, sig);
    };
    const RunResult run = RunTevo({"case1"}, dir.Path(), options);
    const std::string what = std::string(build.name) + " " + strsignal(sig) + " after " +
                             std::to_string(delay.count()) + " us";
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 128 + sig) << what << ": " << run.exitCode;
    ASSERT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"})) << what;
    const std::string report = dir.Read("CASE1.SOL");
    if (report == Earlier) {
      ++untouched;
    } else {
      ++replaced;
      ASSERT_EQ(ReportBody(report), complete) << what;
    }
  }
  std::cout << runs << " runs: " << untouched << " reports untouched, " << replaced
            << " replaced by a complete one\n";
}

}  // namespace
}  // namespace tevo::testing
