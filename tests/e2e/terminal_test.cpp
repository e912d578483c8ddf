// The program on a real terminal (a tmux pane of 80 by 25) and on a pipe:
// the reading frame and its message where a user sees them, whole keys at
// the review pauses (after a stop and continue too), Ctrl-C at a pause, and
// plain text on a pipe.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {
namespace {

using namespace std::chrono_literals;

std::string Quote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The characters of a UTF-8 line, one per screen cell.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    cells.push_back(line.substr(i, n));
    i += n;
  }
  return cells;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A tmux server of its own with one 80x25 pane that runs the program on
// case1 in a folder. A small bash script around it notes how it ended (tmux's
// own record of that is not always kept); the pane stays after the end so
// its screen can still be read.
class Pane {
  // A server of its own for each pane, never one that is still ending.
  static std::string SocketName() {
    static int panes = 0;
    return "tevo-test-" + std::to_string(::getpid()) + "-" + std::to_string(++panes);
  }

 public:
  static bool Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // command: the shell command line run in the case folder; "tevo" stands
  // for the binary of this build.
  explicit Pane(const ScratchDir& caseDir, const std::string& command = "tevo case1")
      : tmux_("env -u TMUX tmux -u -f /dev/null -L " + Quote(SocketName())) {
    const std::string status = Quote((control_.Path() / "STATUS").string());
    const std::string mode = Quote((control_.Path() / "MODE").string());
    // bash runs an INT trap once the program has ended, with its status. The
    // terminal's mode is noted before the status, which marks the end.
    const std::string end = "m=$?; stty -a > " + mode + "; echo \"status $m\" > " + status;
    control_.Write("run.sh", "trap " + Quote(end + "; exit") + " INT\n" +
                                 "cd " + Quote(caseDir.Path().string()) + " || exit\n" +
                                 "tevo() { " + Quote(TEVO_BINARY) + " \"$@\"; }\n" +
                                 "set -o pipefail\n" + command + "\n" + end + "\n");
    const std::string shell = "exec bash " + Quote((control_.Path() / "run.sh").string());
    Capture(tmux_ + " start-server \\; set-option -g remain-on-exit on \\; " +
            "new-session -d -x 80 -y 25 -s run " + Quote(shell) + " 2>&1");
  }
  ~Pane() { Capture(tmux_ + " kill-server 2>&1"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // The 25 rows as they stand.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows = SplitLines(Capture(tmux_ + " capture-pane -p -t run"), "\n");
    rows.resize(25);
    return rows;
  }
  // Everything the pane showed, scrolled-off rows included.
  std::string History() const { return Capture(tmux_ + " capture-pane -p -S - -E - -t run"); }
  void Keys(const std::string& keys) const { Capture(tmux_ + " send-keys -t run " + keys); }
  // A value of the pane in tmux's format ("#{pane_tty}", say).
  std::string Value(const std::string& format) const {
    std::string value = Capture(tmux_ + " display-message -p -t run " + Quote(format));
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
  }
  // "status N" once the program has ended (130 after Ctrl-C); "" if it has
  // not ended within the time limit.
  std::string End() const {
    std::string end;
    WaitFor([&] {
      end = control_.Exists("STATUS") ? control_.Read("STATUS") : "";
      return !end.empty() && end.back() == '\n';
    });
    return end.empty() ? end : end.substr(0, end.size() - 1);
  }
  // The terminal's settings after the end, as stty -a lists them.
  std::vector<std::string> Mode() const {
    std::vector<std::string> words;
    std::string word;
    for (char c : control_.Read("MODE")) {
      if (c == ' ' || c == ';' || c == '\n') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return words;
  }
  // The last line the program left, before tmux's own note on the ended pane.
  std::string LastLine() const {
    std::string last;
    for (const std::string& line : SplitLines(History(), "\n")) {
      if (!line.empty() && line.rfind("Pane is dead", 0) != 0) last = line;
    }
    return last;
  }
 private:
  ScratchDir control_;
  std::string tmux_;
};

TEST(Terminal, TheReadingFrameFillsRows1To23WithItsMessageAtColumn26OfRow11) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  // A pipe as the input holds the run at its reading step until it is fed.
  const std::string input = (dir.Path() / "CASE1.PRN").string();
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  Pane pane(dir);
  int writer = -1;
  ASSERT_TRUE(WaitFor([&] { return (writer = ::open(input.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
      << "the program never opened its input";
  ASSERT_TRUE(WaitFor([&] { return pane.Screen()[10].find("CASE1.PRN") != std::string::npos; }));

  const std::vector<std::string> rows = pane.Screen();
  std::string top = "┌", bottom = "└";
  for (int i = 0; i < 78; ++i) {
    top += "─";
    bottom += "─";
  }
  EXPECT_EQ(rows[0], top + "┐");
  for (int y = 2; y <= 22; ++y) {
    const std::vector<std::string> cells = Cells(rows[y - 1]);
    ASSERT_EQ(cells.size(), 80u) << "row " << y;
    EXPECT_EQ(cells.front(), "│") << "row " << y;
    EXPECT_EQ(cells.back(), "│") << "row " << y;
  }
  EXPECT_EQ(rows[22], bottom + "┘");
  const std::vector<std::string> row11 = Cells(rows[10]);
  std::string from26;
  for (std::size_t x = 26; x <= 79; ++x) from26 += row11[x - 1];
  EXPECT_EQ(from26.rfind("AC LOAD FLOW: READING INPUT FILE: CASE1.PRN", 0), 0u) << rows[10];

  const std::string sample = SampleText();
  ASSERT_EQ(::write(writer, sample.data(), sample.size()), static_cast<ssize_t>(sample.size()));
  ::close(writer);
  EXPECT_EQ(pane.End(), "status 0");
  EXPECT_EQ(pane.LastLine(), "Output saved in file CASE1.SOL");
  EXPECT_TRUE(dir.Exists("CASE1.SOL"));
}

std::string ReviewCase() {
  std::string text = SampleText();
  text.replace(text.find(" 6 N"), 4, " 6 Y");
  return text;
}

const std::string Prompt = "Press Any Key To Continue...";

// True once the pane has shown the prompt of n pauses.
bool ShowsPrompts(const Pane& pane, std::size_t n) {
  return WaitFor([&] { return Count(pane.History(), Prompt) == n; });
}

TEST(Terminal, EachReviewPauseTakesOneWholeKey) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  dir.Write("CASE1.PRN", ReviewCase());
  Pane pane(dir);
  ASSERT_TRUE(ShowsPrompts(pane, 1));
  // Keys of several bytes each: if one counted as several, the run would
  // pass more than one pause.
  for (const char* key : {"Up", "F5"}) {
    const std::size_t before = Count(pane.History(), Prompt);
    pane.Keys(key);
    ASSERT_TRUE(ShowsPrompts(pane, before + 1)) << key;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Count(pane.History(), Prompt), before + 1) << key;
  }
  EXPECT_EQ(pane.History().find("Working..."), std::string::npos);
  pane.Keys("x");
  EXPECT_EQ(pane.End(), "status 0");
  EXPECT_EQ(pane.LastLine(), "Output saved in file CASE1.SOL");
}

// Stopped at a pause (Ctrl-Z) and continued (fg), the run finds the terminal
// in the line mode its shell set meanwhile; the wait sets its own mode again,
// so one key still ends it, unechoed.
TEST(Terminal, APauseTakesOneKeyAgainAfterAStopAndContinue) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  dir.Write("CASE1.PRN", ReviewCase());
  Pane pane(dir);
  ASSERT_TRUE(ShowsPrompts(pane, 1));
  const std::string tty = pane.Value("#{pane_tty}");
  const std::string shell = pane.Value("#{pane_pid}");
  const pid_t run = static_cast<pid_t>(std::atoi(Capture("ps -o pid= --ppid " + shell).c_str()));
  ASSERT_GT(run, 0);
  const auto mode = [&] { return " " + Capture("stty -a -F " + tty) + " "; };
  ASSERT_TRUE(WaitFor([&] { return mode().find(" -icanon ") != std::string::npos; }));

  // The stop, the shell's line mode, the continuation.
  ASSERT_EQ(::kill(run, SIGSTOP), 0);
  ASSERT_TRUE(WaitFor([&] {
    const std::string stat = Capture("cat /proc/" + std::to_string(run) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.substr(paren + 2, 1) == "T";
  }));
  Capture("stty -F " + tty + " icanon echo");
  ASSERT_NE(mode().find(" icanon "), std::string::npos);
  ASSERT_EQ(::kill(run, SIGCONT), 0);
  ASSERT_TRUE(WaitFor([&] { return mode().find(" -icanon ") != std::string::npos; }))
      << "the wait's mode was not set again";
  EXPECT_NE(mode().find(" -echo "), std::string::npos);

  pane.Keys("x");
  ASSERT_TRUE(ShowsPrompts(pane, 2));
  pane.Keys("x");
  ASSERT_TRUE(ShowsPrompts(pane, 3));
  pane.Keys("x");
  EXPECT_EQ(pane.End(), "status 0");
  EXPECT_EQ(pane.LastLine(), "Output saved in file CASE1.SOL");
}

TEST(Terminal, CtrlCAtAPauseEndsTheRunAndKeepsTheEarlierReport) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  dir.Write("CASE1.PRN", ReviewCase());
  dir.Write("CASE1.SOL", "earlier report");
  Pane pane(dir);
  ASSERT_TRUE(WaitFor([&] { return pane.History().find("Press Any Key") != std::string::npos; }));
  // The new report has no name in the folder while the run waits.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE1.PRN", "CASE1.SOL"}));
  pane.Keys("C-c");
  EXPECT_EQ(pane.End(), "status 130");  // ended by SIGINT
  const std::vector<std::string> mode = pane.Mode();
  for (const char* setting : {"icanon", "echo"}) {
    EXPECT_NE(std::find(mode.begin(), mode.end(), setting), mode.end()) << setting << " is off";
  }
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"CASE1.PRN", "CASE1.SOL"}));
  EXPECT_EQ(dir.Read("CASE1.SOL"), "earlier report");
}

// A key wait reads a key only when standard input and standard output are
// both terminals: with the output on a pipe or in a file and the keyboard
// still there, the prompt is written and the run goes on without a key.
TEST(Terminal, WithTheOutputOnAPipeTheUsageScreenEndsWithoutAKey) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  Pane pane(dir, "tevo --help | cat > HELP.TXT");
  EXPECT_EQ(pane.End(), "status 0");
  const std::string help = dir.Read("HELP.TXT");
  EXPECT_EQ(Count(help, "Press Any Key To Continue..."), 1u);
  EXPECT_NE(help.find("Link_11            5       6     0.1     0.3    0.03\n"), std::string::npos);
  EXPECT_NE(help.find("  -q, --quiet"), std::string::npos);
}

TEST(Terminal, WithTheOutputInAFileTheReviewPagesEndWithoutAKey) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  dir.Write("CASE1.PRN", ReviewCase());
  Pane pane(dir, "tevo case1 > SCREEN.TXT");
  EXPECT_EQ(pane.End(), "status 0");
  const std::string screen = dir.Read("SCREEN.TXT");
  EXPECT_EQ(Count(screen, "Press Any Key To Continue..."), 3u);
  EXPECT_NE(screen.find("Output saved in file CASE1.SOL\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("CASE1.SOL"));
}

TEST(Terminal, WithTheInputOnAnOpenPipeTheReviewPagesEndWithoutAKey) {
  // The screen is the terminal, but the keys would come from a pipe that
  // stays open and silent: a wait that read it would never end.
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  dir.Write("CASE1.PRN", ReviewCase());
  const std::string keys = (dir.Path() / "KEYS").string();
  ASSERT_EQ(::mkfifo(keys.c_str(), 0600), 0);
  Pane pane(dir, "tevo case1 < KEYS");
  int writer = -1;
  ASSERT_TRUE(WaitFor([&] { return (writer = ::open(keys.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
      << "the shell never opened the pipe";
  EXPECT_EQ(pane.End(), "status 0");
  ::close(writer);
  EXPECT_EQ(Count(pane.History(), "Press Any Key To Continue..."), 3u);
  EXPECT_EQ(pane.LastLine(), "Output saved in file CASE1.SOL");
  EXPECT_TRUE(dir.Exists("CASE1.SOL"));
}

TEST(Terminal, WithBothOnTheTerminalTheUsageScreenWaitsForItsKey) {
  if (!Pane::Available()) GTEST_SKIP() << "tmux is not installed";
  ScratchDir dir;
  Pane pane(dir, "tevo --help");
  ASSERT_TRUE(WaitFor([&] { return pane.History().find("Press Any Key") != std::string::npos; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(pane.History().find("Sample input file."), std::string::npos);  // still waiting
  pane.Keys("x");
  EXPECT_EQ(pane.End(), "status 0");
  EXPECT_NE(pane.History().find("Sample input file."), std::string::npos);
}

TEST(Terminal, OnAPipeTheOutputHoldsNoEscapeSequenceAndNoFrame) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", ReviewCase());
  RunOptions options;
  options.pipeStdout = true;
  options.stdinText = "abc";
  const RunResult run = RunTevo({"case1"}, dir.Path(), options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find("\xe2\x94"), std::string::npos);  // box-drawing characters
  EXPECT_EQ(run.out.rfind("AC LOAD FLOW: READING INPUT FILE: CASE1.PRN\n", 0), 0u);
  EXPECT_EQ(Count(run.out, "Press Any Key To Continue..."), 3u);
}

}  // namespace
}  // namespace tevo::testing
