/*
 * Checks, on real files in scratch folders, how a case's input is read and how an output file
 * comes to take its name. A CaseFolder is opened first; an InputFile opens a name in it, and an
 * OutputFile is created in it against the input, so that the input cannot be overwritten. The new
 * text then goes in by Commit, or by Fill followed by Place, and Discard or the destructor drops
 * it. Calls that can fail return 0 or an error number, which the tests compare exactly. The output
 * tests share one fixture and run once for each kind of temporary file.
 */
#include "platform/case_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::ScratchDir;
using Names = std::vector<std::string>;

// Opens the scratch folder as a CaseFolder. The check is an EXPECT because an ASSERT returns from
// its function, which a constructor does not allow; after a failed open the test therefore runs
// on.
struct OpenFolder {
  explicit OpenFolder(const ScratchDir& dir, const std::string& sub = "") {
    EXPECT_EQ(folder.Open(dir.Path().string() + "/" + sub), 0);
  }
  CaseFolder folder;
};

TEST(InputFile, ReadsEveryByteUpToTheFirstCtrlZ) {
  ScratchDir dir;
  // The explicit length of 9 keeps the zero byte in the text, where a plain C string would end
  // before it. With the 200000 letters the head is 200009 bytes long, and the zero byte must not
  // end the reading.
  const std::string head = std::string("NBUS 1\r\n\0", 9) + std::string(200000, 'z');
  const struct {
    const char* what;
    std::string bytes;
    std::string read;
  } cases[] = {
      {"no Ctrl-Z", head, head},
      {"a Ctrl-Z past the first piece read", head + "\x1a" + "tail\x1a", head},
      {"a Ctrl-Z first", "\x1a" + head, ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    dir.Write("CASE.PRN", c.bytes);
    OpenFolder open(dir);
    InputFile file;
    ASSERT_EQ(file.Open(open.folder, "CASE.PRN"), 0) << c.what;
    std::string read;
    EXPECT_EQ(file.ReadAll(read), 0) << c.what;
    // In the second case the text holds two Ctrl-Z bytes; the reading ends at the first, so
    // neither the marker nor "tail" is kept.
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), 0);  // a second close does nothing
  }
}

TEST(InputFile, StopsAtACtrlZWithoutWaitingForTheEnd) {
  // A pipe whose writer stays open: only the Ctrl-Z can end the reading.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string bytes = "NBUS 1\r\n\x1a";
  // These few bytes fit in the pipe's buffer, so the write returns although nobody is reading yet.
  ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  CaseFolder folder;
  // The entries of /proc/self/fd are named by descriptor number, so the pipe's read end can be
  // opened like a file of a folder.
  ASSERT_EQ(folder.Open("/proc/self/fd/"), 0);
  InputFile file;
  ASSERT_EQ(file.Open(folder, std::to_string(ends[0])), 0);
  std::string read;
  // Reading on after the Ctrl-Z would block for good here, since ends[1] is still open and the
  // pipe never reports its end.
  EXPECT_EQ(file.ReadAll(read), 0);
  EXPECT_EQ(read, "NBUS 1\r\n");
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(InputFile, MoreThanTheLimitIsRefusedAndNothingIsKept) {
  ScratchDir dir;
  // The limit itself is still accepted: exactly MaxInputBytes gives 0 and the full text, one byte
  // more gives EFBIG and an empty text.
  for (const std::size_t size : {MaxInputBytes, MaxInputBytes + 1}) {
    dir.Write("BIG.PRN", "");
    // The file gets its size without its bytes being written one by one; the added part reads as
    // zeros.
    std::filesystem::resize_file(dir.Path() / "BIG.PRN", size);  // zeros, no Ctrl-Z
    OpenFolder open(dir);
    InputFile file;
    ASSERT_EQ(file.Open(open.folder, "BIG.PRN"), 0);
    std::string read;
    EXPECT_EQ(file.ReadAll(read), size > MaxInputBytes ? EFBIG : 0) << size;
    EXPECT_EQ(read.size(), size > MaxInputBytes ? 0 : size);
  }
  // A limit of the caller's own.
  dir.Write("BIG.PRN", std::string(1001, 'x'));
  OpenFolder open(dir);
  InputFile file;
  ASSERT_EQ(file.Open(open.folder, "BIG.PRN"), 0);
  std::string read;
  // 1001 bytes against a limit of 1000: one byte too many is enough, and the part already read is
  // not handed out.
  EXPECT_EQ(file.ReadAll(read, 1000), EFBIG);
  EXPECT_TRUE(read.empty());
  // A device that never ends.
  CaseFolder folder;
  ASSERT_EQ(folder.Open("/dev/"), 0);
  InputFile zero;
  ASSERT_EQ(zero.Open(folder, "zero"), 0);
  // No file size warns of the excess here, so ReadAll has to count the bytes as they come and stop
  // by itself.
  EXPECT_EQ(zero.ReadAll(read), EFBIG);
  EXPECT_TRUE(read.empty());
}

TEST(InputFile, FailsWithTheErrnoOfTheCause) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "DIR.PRN");
  OpenFolder open(dir);
  InputFile file;
  EXPECT_EQ(file.Open(open.folder, "MISSING.PRN"), ENOENT);
  // On Linux a plain read-only open(2) of a directory succeeds, so EISDIR takes a further check
  // within Open.
  EXPECT_EQ(file.Open(open.folder, "DIR.PRN"), EISDIR);
  std::string read;
  EXPECT_EQ(file.ReadAll(read), EBADF);  // nothing is open after a failed open
  CaseFolder missing;
  EXPECT_EQ(missing.Open(dir.Path().string() + "/MISSING/"), ENOENT);
}

// Every test of the output runs with the unnamed temporary file and with the
// named one that stands in for it where a file system has no unnamed files.
class OutputFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The setting belongs to the class and not to one object, so it is made before any Create and
    // taken back in TearDown; otherwise it would carry over to later tests in the same process.
    OutputFile::UseNamedTemporaryOnly(GetParam());
    dir.Write("CASE.PRN", "input");
    ASSERT_EQ(folder.Open(dir.Path().string() + "/"), 0);
    ASSERT_EQ(input.Open(folder, "CASE.PRN"), 0);
  }
  void TearDown() override { OutputFile::UseNamedTemporaryOnly(false); }
  bool Named() const { return GetParam(); }
  // The folder's entries but the input.
  Names Others() const {
    Names names = dir.List();
    std::erase(names, "CASE.PRN");
    return names;
  }
  // The mask 07777 drops the file type bits of st_mode and keeps the permissions with the set-id
  // and sticky bits. stat follows a symbolic link, so the mode is that of its target.
  mode_t Mode(const std::string& name) const {
    struct stat info {};
    EXPECT_EQ(::stat((dir.Path() / name).c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  ScratchDir dir;
  CaseFolder folder;
  InputFile input;
};

// Each TEST_P below runs twice, with the parameter false as "Unnamed" and true as "Named".
INSTANTIATE_TEST_SUITE_P(Temporary, OutputFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST_P(OutputFileTest, TheFileAppearsOnlyWhenCommitted) {
  OutputFile report;
  ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
  EXPECT_EQ(report.Path(), dir.Path().string() + "/CASE.SOL");
  const Names during = Others();
  if (Named()) {
    // A short name of its own, beside the report.
    ASSERT_EQ(during.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(during[0].rfind(".tevo-", 0), 0u);
    // The 6 characters of ".tevo-" and 6 more.
    EXPECT_EQ(during[0].size(), 12u);
  } else {
    // An unnamed file has no entry in the folder, so nothing shows until the commit.
    EXPECT_EQ(during, Names{});
  }
  ASSERT_EQ(report.Commit("line 1\r\nline 2\r\n"), 0);
  EXPECT_EQ(Others(), Names{"CASE.SOL"});
  EXPECT_EQ(dir.Read("CASE.SOL"), "line 1\r\nline 2\r\n");
}

// An output that may not replace an earlier file: one there at the start
// is EEXIST, and so is one that appears before the file takes its name,
// which stays as it is; no temporary file is left.
TEST_P(OutputFileTest, AFileThatKeepsAnEarlierOneTakesOnlyAFreeName) {
  dir.Write("OLD.PRN", "old");
  OutputFile refused;
  EXPECT_EQ(refused.Create(folder, "OLD.PRN", input.Identity(), Existing::Keep), EEXIST);
  // CASE.PRN exists as well, but being the input counts before being an earlier file: the answer
  // is OutputIsTheInput and not EEXIST.
  EXPECT_EQ(refused.Create(folder, "CASE.PRN", input.Identity(), Existing::Keep),
            OutputIsTheInput);

  OutputFile raced;
  ASSERT_EQ(raced.Create(folder, "NEW.PRN", input.Identity(), Existing::Keep), 0);
  dir.Write("NEW.PRN", "came first");
  // Create found the name free, so only the last step can notice the newcomer. It has to be one
  // that fails on a taken name; a plain rename would replace the file.
  EXPECT_EQ(raced.Commit("mine"), EEXIST);
  EXPECT_EQ(dir.Read("NEW.PRN"), "came first");

  OutputFile fresh;
  ASSERT_EQ(fresh.Create(folder, "FRESH.PRN", input.Identity(), Existing::Keep), 0);
  ASSERT_EQ(fresh.Commit("mine"), 0);
  EXPECT_EQ(dir.Read("FRESH.PRN"), "mine");
  // The three objects are still alive here, so the failed Commit has removed its temporary file
  // itself, without the destructor's help.
  EXPECT_EQ(Others(), (Names{"FRESH.PRN", "NEW.PRN", "OLD.PRN"}));
}

TEST_P(OutputFileTest, ANewFileHasTheModeOfTheUmask) {
  // The umask is shared by the whole process, so the old one is put back after the commit. Of the
  // usual 0666 for a new file, 027 takes away group write and all rights of others, which leaves
  // 0640.
  const mode_t old = ::umask(027);
  OutputFile report;
  ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
  ASSERT_EQ(report.Commit("x"), 0);
  ::umask(old);
  EXPECT_EQ(Mode("CASE.SOL"), 0640u);
}

TEST_P(OutputFileTest, ARewriteKeepsThePermissionsOwnerAndGroupOfTheEarlierFile) {
  const bool root = ::geteuid() == 0;
  // Under the umask 022 a new file would get 0644, which is none of these modes, so a match shows
  // that the mode came from the earlier file.
  for (const mode_t mode : {0600, 0640, 0664}) {
    dir.Write("CASE.SOL", "old");
    ASSERT_EQ(::chmod((dir.Path() / "CASE.SOL").c_str(), mode), 0);
    // Giving a file to another owner takes root. Without root the earlier file belongs to the
    // process, and the checks below expect its own ids.
    if (root) {
      ASSERT_EQ(::chown((dir.Path() / "CASE.SOL").c_str(), 65534, 65534), 0);
    }
    const mode_t old = ::umask(022);
    OutputFile report;
    ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
    ASSERT_EQ(report.Commit("new"), 0);
    ::umask(old);
    EXPECT_EQ(dir.Read("CASE.SOL"), "new");
    EXPECT_EQ(Mode("CASE.SOL"), mode);
    struct stat info {};
    ASSERT_EQ(::stat((dir.Path() / "CASE.SOL").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, root ? 65534u : ::geteuid());
    EXPECT_EQ(info.st_gid, root ? 65534u : ::getegid());
  }
}

TEST_P(OutputFileTest, ACommitReplacesAnEarlierFile) {
  dir.Write("CASE.SOL", "old report");
  OutputFile report;
  ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
  EXPECT_EQ(dir.Read("CASE.SOL"), "old report");  // the check changes nothing
  ASSERT_EQ(report.Commit("new report"), 0);
  EXPECT_EQ(dir.Read("CASE.SOL"), "new report");
  EXPECT_EQ(Others(), Names{"CASE.SOL"});
}

// Filled, a file waits for Place before it replaces the earlier one; one
// filled and then dropped leaves the earlier file and no temporary.
TEST_P(OutputFileTest, AFilledFileReplacesTheEarlierOneOnlyWhenPlaced) {
  dir.Write("A.JSON", "old a");
  dir.Write("B.SVG", "old b");
  {
    OutputFile a, b;
    ASSERT_EQ(a.Create(folder, "A.JSON", input), 0);
    ASSERT_EQ(b.Create(folder, "B.SVG", input), 0);
    ASSERT_EQ(a.Fill("new a"), 0);
    ASSERT_EQ(b.Fill("new b"), 0);
    // A file is filled once; the second text is refused and "new a" is what Place later brings in.
    EXPECT_EQ(a.Fill("again"), EBADF);
    EXPECT_EQ(dir.Read("A.JSON"), "old a");
    EXPECT_EQ(dir.Read("B.SVG"), "old b");
    // Each file is placed by itself: a takes its name while b stays filled and B.SVG keeps its old
    // text.
    ASSERT_EQ(a.Place(), 0);
    EXPECT_EQ(a.Place(), EBADF);
    EXPECT_EQ(dir.Read("A.JSON"), "new a");
  }  // b is dropped unplaced
  EXPECT_EQ(dir.Read("B.SVG"), "old b");
  EXPECT_EQ(Others(), (Names{"A.JSON", "B.SVG"}));
}

TEST_P(OutputFileTest, DiscardingLeavesAnEarlierFileUntouched) {
  dir.Write("CASE.SOL", "old report");
  {
    OutputFile report;
    ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
    report.Discard();
    EXPECT_EQ(Others(), Names{"CASE.SOL"});
    // After a Discard the same object can be used for a new Create.
    ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
  }  // the destructor discards too
  EXPECT_EQ(Others(), Names{"CASE.SOL"});
  EXPECT_EQ(dir.Read("CASE.SOL"), "old report");
}

TEST_P(OutputFileTest, TheInputIsNeverTheOutput) {
  // The output's name a link to the input, hard or symbolic.
  for (const bool hard : {true, false}) {
    // Removes only the link of the round before, not the input behind it; in the first round there
    // is nothing to remove, which is no error.
    std::filesystem::remove(dir.Path() / "CASE.SOL");
    if (hard) {
      std::filesystem::create_hard_link(dir.Path() / "CASE.PRN", dir.Path() / "CASE.SOL");
    } else {
      // A relative target is resolved from the folder of the link, so it names the input beside
      // it.
      std::filesystem::create_symlink("CASE.PRN", dir.Path() / "CASE.SOL");
    }
    OutputFile report;
    // The names differ in both rounds, so the comparison has to be of the files themselves: a hard
    // link is the same file, and a symbolic one must be followed.
    EXPECT_EQ(report.Create(folder, "CASE.SOL", input), OutputIsTheInput) << hard;
    // A refused Create leaves nothing open, so a Commit after it cannot write.
    EXPECT_EQ(report.Commit("x"), EBADF);
    EXPECT_EQ(dir.Read("CASE.PRN"), "input");
    EXPECT_EQ(Others(), Names{"CASE.SOL"});
  }
}

TEST_P(OutputFileTest, AFileThatIsADirectoryCannotBeCreated) {
  std::filesystem::create_directory(dir.Path() / "CASE.SOL");
  OutputFile report;
  EXPECT_EQ(report.Create(folder, "CASE.SOL", input), EISDIR);
  EXPECT_EQ(Others(), Names{"CASE.SOL"});  // no temporary file
}

TEST_P(OutputFileTest, AFailedRenameRemovesTheTemporaryFile) {
  OutputFile report;
  ASSERT_EQ(report.Create(folder, "CASE.SOL", input), 0);
  // The name is taken by a directory with an entry after the check.
  std::filesystem::create_directories(dir.Path() / "CASE.SOL" / "inside");
  // A plain file cannot be renamed onto a directory. The report is still alive at the next check,
  // so Commit itself has to clean up.
  EXPECT_EQ(report.Commit("x"), EISDIR);
  EXPECT_EQ(Others(), Names{"CASE.SOL"});
}

TEST_P(OutputFileTest, TheLongestNameHasRoomForTheTemporaryFile) {
  // 255 bytes is the longest file name usual on Linux file systems. A temporary name made by
  // adding to this one would be too long, while the short name of its own fits.
  const std::string name(255, 'R');
  OutputFile report;
  ASSERT_EQ(report.Create(folder, name, input), 0);
  ASSERT_EQ(report.Commit("x"), 0);
  EXPECT_EQ(dir.Read(name), "x");
}

TEST_P(OutputFileTest, AFolderMovedDuringTheRunTakesTheFileAlong) {
  ScratchDir other;
  const auto moved = other.Path() / "moved";
  dir.Write("sub/CASE.SOL", "old report");
  CaseFolder sub;
  ASSERT_EQ(sub.Open(dir.Path().string() + "/sub/"), 0);
  OutputFile report;
  ASSERT_EQ(report.Create(sub, "CASE.SOL", input), 0);
  // A rename works only within one file system, so both scratch folders have to lie on the same
  // one.
  std::filesystem::rename(dir.Path() / "sub", moved);
  // The old path no longer exists, so the commit must go through the folder opened before the move
  // and not look up its path again.
  ASSERT_EQ(report.Commit("new report"), 0);
  EXPECT_EQ(other.List("moved"), Names{"CASE.SOL"});
  EXPECT_EQ(testing::ReadFile(moved / "CASE.SOL"), "new report");

  // And a discard after the move removes the temporary file there.
  OutputFile second;
  ASSERT_EQ(second.Create(sub, "CASE.SOL", input), 0);
  std::filesystem::rename(moved, dir.Path() / "back");
  // Only the named run has an entry to remove. The folder has moved once more since Create, so its
  // removal must go through the open folder too.
  second.Discard();
  EXPECT_EQ(dir.List("back"), Names{"CASE.SOL"});
}

}  // namespace
}  // namespace tevo
