// The real binary against what its surroundings can do to it: names at the
// length limit, a report that is the input under another name, an earlier
// report's permissions, names that hold terminal controls, numbers longer
// than the reader converts, a standard output that cannot be written when
// the input is wrong, another user's report in a sticky folder, and a case
// that is solved before its first step.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/run_tevo.h"

namespace tevo::testing {
namespace {

using Names = std::vector<std::string>;

RunOptions ClosedStdin() {
  RunOptions options;
  options.closedStdin = true;
  return options;
}

// The sample with one piece of its text replaced.
std::string SampleWith(const std::string& from, const std::string& to) {
  std::string text = SampleText();
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Names of 255 characters with the extension are used whole; a longer one
// would be cut, and cut it may name the input itself, so it is refused
// before any file is touched.
TEST(Environment, ACaseNameIsUsedWholeOrRefused) {
  const struct {
    std::size_t length;  // of the argument
    bool runs;
  } cases[] = {{251, true}, {252, false}, {254, false}, {255, false}, {300, false}};
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string argument(c.length, 'C');
    // An input with the longest name the folder can hold; at 255 characters
    // it is the argument itself, which the cut names of both the input and
    // the report would be.
    const std::string input = c.length == 255 ? argument : argument.substr(0, 251) + ".PRN";
    dir.Write(input, SampleText());
    const RunResult run = RunTevo({argument}, dir.Path(), ClosedStdin());
    if (c.runs) {
      EXPECT_EQ(run.exitCode, 0) << c.length << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(dir.List(), (Names{argument + ".PRN", argument + ".SOL"}));
      EXPECT_NE(dir.Read(argument + ".SOL").find("Solution Found in"), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << c.length;
    const std::string name = argument + ".PRN";
    EXPECT_EQ(run.err.rfind("\a\nCase name too long: " + argument.substr(0, 100), 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(" would have " + std::to_string(name.size()) +
                           " characters, at most 255.\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.List(), Names{input}) << c.length;
    EXPECT_EQ(dir.Read(input), SampleText()) << c.length;
  }
}

// An argument that names a folder (or nothing) is no case: it is refused
// before any file is opened, and the folder's hidden .PRN is not read nor a
// .SOL written beside it.
TEST(Environment, AFolderOrAnEmptyNameIsNoCase) {
  const struct {
    const char* argument;
    const char* message;
  } cases[] = {
      {"sub/", "Case name missing: \"sub/\" names a folder, not a case."},
      {"sub/.", "Case name missing: \"sub/.\" names a folder, not a case."},
      {"sub/..", "Case name missing: \"sub/..\" names a folder, not a case."},
      {".", "Case name missing: \".\" names a folder, not a case."},
      {"", "Case name missing: the argument is empty."},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("sub/.PRN", SampleText());
    dir.Write(".PRN", SampleText());
    const RunResult run = RunTevo({"-q", c.argument}, dir.Path(), ClosedStdin());
    EXPECT_EQ(run.exitCode, 1) << c.argument;
    EXPECT_EQ(run.out, "") << c.argument;
    EXPECT_EQ(run.err, std::string("\a\n") + c.message + "\n") << c.argument;
    EXPECT_EQ(dir.List(), (Names{".PRN", "sub"})) << c.argument;
    EXPECT_EQ(dir.List("sub"), Names{".PRN"}) << c.argument;
  }
}

// A message that carries a long name is cut to its 255 characters in the
// name, never in its I/O code.
TEST(Environment, AMessageWithALongNameKeepsItsCode) {
  ScratchDir dir;
  const std::string argument(251, 'm');
  const RunResult run = RunTevo({argument}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.exitCode, 1);
  const std::string tail = " Not Found...IO Error #  2";
  const std::string message = "File " + std::string(255 - 5 - tail.size(), 'M') + tail;
  EXPECT_EQ(run.err, "\a\n" + message + "\n");
  EXPECT_EQ(dir.List(), Names{});
}

// A typed extension is a name of its own: 255 characters of it are read
// even where CASE.PRN.PRN could not be formed.
TEST(Environment, ALongNameWithItsExtensionTypedIsRead) {
  ScratchDir dir;
  const std::string base(251, 'c');
  dir.Write(base + ".prn", SampleText());
  const RunResult run = RunTevo({base + ".prn"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.List(), (Names{std::string(251, 'C') + ".SOL", base + ".prn"}));
}

// The report's name that leads to the input file (a second hard link, or a
// symbolic link) is refused at the start, and the input stays as it was.
TEST(Environment, TheReportNeverReplacesTheInput) {
  for (const bool hard : {true, false}) {
    ScratchDir dir;
    dir.Write("CASE1.PRN", SampleText());
    const std::filesystem::path input = dir.Path() / "CASE1.PRN";
    const std::filesystem::path report = dir.Path() / "CASE1.SOL";
    if (hard) {
      std::filesystem::create_hard_link(input, report);
    } else {
      std::filesystem::create_symlink("CASE1.PRN", report);
    }
    const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
    EXPECT_EQ(run.exitCode, 1) << hard;
    EXPECT_EQ(run.err, "\a\nCannot Create Output File: CASE1.SOL is the input file.\n") << hard;
    EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"})) << hard;
    EXPECT_EQ(dir.Read("CASE1.PRN"), SampleText()) << hard;
    EXPECT_EQ(std::filesystem::is_symlink(report), !hard);
  }

  // A result file the options ask for is checked the same way.
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  std::filesystem::create_hard_link(dir.Path() / "CASE1.PRN", dir.Path() / "CASE1.JSON");
  const RunResult run = RunTevo({"--json", "case1"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "\a\nCannot Create Output File: CASE1.JSON is the input file.\n");
  EXPECT_EQ(dir.List(), (Names{"CASE1.JSON", "CASE1.PRN"}));
  EXPECT_EQ(dir.Read("CASE1.PRN"), SampleText());
}

// A rewrite keeps what the user set on the earlier report: its permission
// bits, and its owner and group where the program may set them.
TEST(Environment, ARewriteKeepsTheEarlierReportsPermissions) {
  ScratchDir dir;
  dir.Write("CASE1.PRN", SampleText());
  dir.Write("CASE1.SOL", "earlier");
  const std::filesystem::path report = dir.Path() / "CASE1.SOL";
  ASSERT_EQ(::chmod(report.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(report.c_str(), 65534, 65534), 0);
  }
  RunOptions options = ClosedStdin();
  options.shellPrefix = "umask 022";
  const RunResult run = RunTevo({"case1"}, dir.Path(), options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(dir.Read("CASE1.SOL").find("Solution Found in"), std::string::npos);
  EXPECT_EQ(ModeOf(report), 0600u);
  struct stat info {};
  ASSERT_EQ(::stat(report.c_str(), &info), 0);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }

  // A new report has the umask's mode.
  ScratchDir fresh;
  fresh.Write("CASE1.PRN", SampleText());
  ASSERT_EQ(RunTevo({"case1"}, fresh.Path(), options).exitCode, 0);
  EXPECT_EQ(ModeOf(fresh.Path() / "CASE1.SOL"), 0644u);
}

// Escape sequences in a name reach neither the terminal nor standard error
// as controls; the report keeps the bytes as read.
TEST(Environment, ControlBytesInNamesAreShownVisibly) {
  ScratchDir dir;
  const std::string title = "B\x1b]0;T\x07";
  dir.Write("CASE1.PRN", SampleWith("L Bus_4  ", "L " + title + "  "));
  const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
  EXPECT_NE(run.out.find("B\\x1b]0;T\\x07"), std::string::npos);
  EXPECT_NE(dir.Read("CASE1.SOL").find(title), std::string::npos);

  // A name of valid UTF-8 is cut to its 20 bytes on a character boundary:
  // the "é" that would straddle the cut goes whole.
  ScratchDir utf8;
  const std::string long19(19, 'N');
  utf8.Write("CASE1.PRN", SampleWith("L Bus_5  ", "L " + long19 + "\xc3\xa9z  "));
  ASSERT_EQ(RunTevo({"case1"}, utf8.Path(), ClosedStdin()).exitCode, 0);
  const std::string report = utf8.Read("CASE1.SOL");
  const std::size_t at = report.find(long19);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(report[at + long19.size()], ' ');
  EXPECT_EQ(report.find('\xc3'), std::string::npos);

  // In a message: the name of the case itself.
  const std::string name = "x\x1b[2J";
  const RunResult missing = RunTevo({name}, dir.Path(), ClosedStdin());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "\a\nFile X\\x1b[2J.PRN Not Found...IO Error #  2\n");
}

// A number longer than the reader converts is read from its first 64
// characters, as the format says, and the user is told where it is.
TEST(Environment, ANumberCutToItsFirst64CharactersIsWarnedOf) {
  ScratchDir dir;
  const std::string digits = "123" + std::string(65, '0');  // 68 characters, 1.23E67
  dir.Write("CASE1.PRN", SampleWith("-0.7    -0.7       (MW", "-0.7    " + digits + " (MW"));
  const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.err.rfind("Warning: a number of 68 characters is read from its first 64.\n"
                          "  CASE1.PRN line 8, item 4 (Q of bus 4): \"" +
                              digits.substr(0, 40) + "\"\n",
                          0),
            0u)
      << run.err;
  EXPECT_TRUE(dir.Exists("CASE1.SOL"));
}

// An input error's message, with its location, goes out whole even when
// standard output cannot be written (before, the output's failure took its
// place).
TEST(Environment, AnInputErrorIsShownWhenTheOutputCannotBeWritten) {
  const struct {
    const char* what;
    bool brokenPipe;
    std::string shellPrefix;
  } cases[] = {
      {"closed pipe", true, ""},
      {"full device", false, "exec >/dev/full"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.Write("BAD.PRN", "NBUS 6 N\r\nNLINKS x\r\n");
    RunOptions options = ClosedStdin();
    options.brokenPipeStdout = c.brokenPipe;
    options.shellPrefix = c.shellPrefix;
    const RunResult run = RunTevo({"bad"}, dir.Path(), options);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.err,
              "\a\nError reading a number. Check input data file....IO Error #106\n"
              "  BAD.PRN line 2, item 2 (number of links): \"x\"\n")
        << c.what;
    EXPECT_EQ(dir.List(), Names{"BAD.PRN"}) << c.what;
  }
}

// A generator bus reached only through a resistive link, in a case that is
// solved at its start: the empty row of the first Newton matrix does not
// matter, the start is the solution (before, a singular-matrix stop).
TEST(Environment, ACaseSolvedAtItsStartIsReportedAsSolved) {
  ScratchDir dir;
  dir.Write("CASE1.PRN",
            "NBUS 2 N\r\nNLINK 1\r\nResistive\r\n1 1.0 0\r\nL Swing 0 0\r\nG Gen 0 1.0\r\n"
            "Link_1 1 2 0.1 0 0\r\n");
  const RunResult run = RunTevo({"case1"}, dir.Path(), ClosedStdin());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find("singular"), std::string::npos);
  const std::string report = dir.Read("CASE1.SOL");
  EXPECT_NE(report.find("Solution Found in       1 Newton Iterations \r\n"
                        "The Converge norm is  0.0000000000E+00\r\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("   2        Gen         0         0    1.0000         0         0         0"),
            std::string::npos)
      << report;
  EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"}));
}

// In a sticky folder the rename may not replace an earlier report of another
// user. A report that may still be written is written in place after the
// solve, as before temporary files; one that may not is refused at the
// start with its errno, before anything is solved (before, the rename failed
// after the solve as "Error Writing...IO Error #  1").
TEST(Environment, AnotherUsersReportInAStickyFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make another user's file";
  constexpr uid_t Owner = 65534;
  constexpr uid_t Runner = 65533;
  const struct {
    mode_t mode;
    int exitCode;
    const char* err;
  } cases[] = {
      {0666, 0, ""},
      {0644, 1, "\a\nCannot Create Output File...IO Error # 13\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
    dir.Write("CASE1.PRN", SampleText());
    dir.Write("CASE1.SOL", "earlier");
    const std::filesystem::path report = dir.Path() / "CASE1.SOL";
    ASSERT_EQ(::chown(report.c_str(), Owner, Owner), 0);
    ASSERT_EQ(::chmod(report.c_str(), c.mode), 0);
    RunOptions options = ClosedStdin();
    options.asUser = Runner;
    const RunResult run = RunTevo({"case1"}, dir.Path(), options);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.mode << run.err;
    EXPECT_EQ(run.err, c.err) << c.mode;
    EXPECT_EQ(dir.List(), (Names{"CASE1.PRN", "CASE1.SOL"})) << c.mode;
    struct stat info {};
    ASSERT_EQ(::stat(report.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Owner);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    if (c.exitCode == 0) {
      EXPECT_NE(dir.Read("CASE1.SOL").find("Solution Found in"), std::string::npos);
    } else {
      EXPECT_EQ(dir.Read("CASE1.SOL"), "earlier");
      EXPECT_EQ(run.out.find("READING INPUT FILE"), std::string::npos) << run.out;
    }
  }
}

}  // namespace
}  // namespace tevo::testing
