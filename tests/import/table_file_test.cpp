// The file the real tevo-import writes, as tevo writes its report: never the
// source itself (however it is reached), an unnamed file until complete (a
// kill leaves nothing, and the longest names have room), and a replaced
// file's mode and owner kept.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "import_support.h"

namespace tevo::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string Fixture(const std::string& name) { return ReadFile(ImportData() / name); }

// The source named as the table, by a copy of its name, a symbolic or a hard
// link: refused, with or without --force, and the source stays as it was.
TEST(ImportTable, TheSourceIsNeverReplaced) {
  const struct {
    const char* how;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"same name", {"--force", "CASE14.PRN", "CASE14"},
       "tevo-import: CASE14.PRN would replace the source CASE14.PRN; nothing written.\n"},
      {"same name", {"CASE14.PRN", "case14"},
       "tevo-import: CASE14.PRN would replace the source CASE14.PRN; nothing written.\n"},
      {"symbolic link", {"--force", "case14.m", "LINKED"},
       "tevo-import: LINKED.PRN would replace the source case14.m; nothing written.\n"},
      {"symbolic link", {"case14.m", "LINKED"},
       "tevo-import: LINKED.PRN would replace the source case14.m; nothing written.\n"},
      {"hard link", {"--force", "case14.m", "HARD"},
       "tevo-import: HARD.PRN would replace the source case14.m; nothing written.\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string source = Fixture("case14.m");
    dir.Write("case14.m", source);
    dir.Write("CASE14.PRN", source);
    fs::create_symlink("case14.m", dir.Path() / "LINKED.PRN");
    fs::create_hard_link(dir.Path() / "case14.m", dir.Path() / "HARD.PRN");
    const RunResult run = RunImporter(c.args, dir.Path());
    EXPECT_EQ(run.exitCode, 1) << c.how;
    EXPECT_EQ(run.out, "") << c.how;
    EXPECT_EQ(run.err, c.err) << c.how;
    EXPECT_EQ(dir.Read("case14.m"), source) << c.how;
    EXPECT_EQ(dir.Read("CASE14.PRN"), source) << c.how;
    EXPECT_EQ(dir.List(), (Names{"CASE14.PRN", "HARD.PRN", "LINKED.PRN", "case14.m"})) << c.how;
  }
}

// A case file of n buses in a chain, bus 1 the reference bus with the one
// generator: big enough that writing its table takes some milliseconds.
std::string ChainCase(int n) {
  std::string text = "function mpc = chain\nmpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n";
  for (int k = 1; k <= n; ++k) {
    text += std::to_string(k) + (k == 1 ? "\t3\t0" : "\t1\t0.01") +
            "\t0\t0\t0\t1\t1\t0\t230\t1\t1.1\t0.9;\n";
  }
  text += "];\nmpc.gen = [\n1\t0\t0\tInf\t-Inf\t1.02\t100\t1\tInf\t0;\n];\nmpc.branch = [\n";
  for (int k = 1; k < n; ++k) {
    text += std::to_string(k) + "\t" + std::to_string(k + 1) + "\t0.0001\t0.001\t0\t0\t0\t0\t0\t0\t1;\n";
  }
  return text + "];\n";
}

// True while the run writes its table: an entry of the folder other than
// the source and the table (a named temporary file), or an open file of the
// folder that has no name (an unnamed one).
bool WritesTheTable(pid_t pid, const fs::path& folder, const Names& kept) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (std::find(kept.begin(), kept.end(), entry.path().filename()) == kept.end()) return true;
  }
  std::error_code error;
  const std::string unnamed = fs::canonical(folder).string() + "/#";
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(fd.path(), error).string().rfind(unnamed, 0) == 0) return true;
  }
  return false;
}

// SIGKILL while the table is being written leaves the folder as it was: the
// table has no name until it is complete (a named temporary file stayed).
TEST(ImportTable, AKillWhileTheTableIsWrittenLeavesNothing) {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ScratchDir dir;
  dir.Write("chain.m", ChainCase(100000));
  RunOptions options;
  options.program = TEVO_IMPORT_BINARY;
  bool caught = false;
  options.whileRunning = [&](pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!caught && std::chrono::steady_clock::now() < end) {
      caught = WritesTheTable(pid, dir.Path(), {"chain.m", "CHAIN.PRN"});
      if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ::kill(pid, SIGKILL);
  };
  const RunResult run = RunTevo({"--large", "chain.m"}, dir.Path(), options);
  EXPECT_TRUE(caught);
  EXPECT_EQ(run.exitCode, 128 + SIGKILL);
  EXPECT_EQ(dir.List(), Names{"chain.m"});
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// --force keeps the mode of the table it replaces (and, where the program
// may, its owner and group), as tevo keeps its report's.
TEST(ImportTable, AReplacedTableKeepsItsModeAndOwner) {
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  dir.Write("TINY.PRN", "earlier\r\n");
  const fs::path table = dir.Path() / "TINY.PRN";
  ASSERT_EQ(::chmod(table.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(table.c_str(), 12345, 54321), 0);
  }
  const RunResult run = RunImporter({"--force", "tiny.m"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.Read("TINY.PRN").substr(0, 10), "NBUS 3 N\r\n");
  EXPECT_EQ(ModeOf(table), 0600u);
  if (root) {
    struct stat info {};
    ASSERT_EQ(::stat(table.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 54321u);
  }
  EXPECT_EQ(dir.List(), (Names{"TINY.PRN", "tiny.m"}));
}

// A case name of 1 to 251 characters (255 with ".PRN") is written whole,
// with or without a table of that name before; 252 is refused.
TEST(ImportTable, TheLongestNamesAreWritten) {
  for (const std::size_t length : {1u, 243u, 244u, 251u}) {
    for (const bool earlier : {false, true}) {
      ScratchDir dir;
      dir.Write("tiny.m", Fixture("tiny.m"));
      const std::string name(length, 'T');
      if (earlier) dir.Write(name + ".PRN", "earlier\r\n");
      const RunResult run = RunImporter({"--force", "tiny.m", name}, dir.Path());
      EXPECT_EQ(run.exitCode, 0) << length << run.err;
      EXPECT_EQ(run.err, "") << length;
      EXPECT_EQ(run.out, "tiny.m: wrote " + name + ".PRN (3 buses, 2 links).\n") << length;
      EXPECT_EQ(dir.List(), (Names{name + ".PRN", "tiny.m"})) << length;
      EXPECT_EQ(dir.Read(name + ".PRN").substr(0, 10), "NBUS 3 N\r\n") << length;
    }
  }
  ScratchDir dir;
  dir.Write("tiny.m", Fixture("tiny.m"));
  const std::string name(252, 'T');
  const RunResult run = RunImporter({"tiny.m", name}, dir.Path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "tevo-import: \"" + name +
                         "\" cannot name a case (1 to 251 characters); nothing written.\n");
  EXPECT_EQ(dir.List(), Names{"tiny.m"});
}

}  // namespace
}  // namespace tevo::testing
