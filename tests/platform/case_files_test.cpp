#include "platform/case_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::ScratchDir;

TEST(InputFile, ReadsEveryByteAsItIs) {
  ScratchDir dir;
  const std::string bytes = std::string("NBUS 1\r\n\x1a\0tail", 15) + std::string(100000, 'z');
  dir.Write("CASE.PRN", bytes);
  InputFile file;
  ASSERT_EQ(file.Open((dir.Path() / "CASE.PRN").string()), 0);
  std::string read;
  EXPECT_EQ(file.ReadAll(read), 0);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Close(), 0);  // a second close does nothing
}

TEST(InputFile, FailsWithTheErrnoOfTheCause) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "DIR.PRN");
  InputFile file;
  EXPECT_EQ(file.Open((dir.Path() / "MISSING.PRN").string()), ENOENT);
  EXPECT_EQ(file.Open((dir.Path() / "DIR.PRN").string()), EISDIR);
  EXPECT_EQ(file.Open((dir.Path() / "MISSING/X.PRN").string()), ENOENT);
  std::string read;
  EXPECT_EQ(file.ReadAll(read), EBADF);  // nothing is open after a failed open
}

class ReportFileTest : public ::testing::Test {
 protected:
  std::string Report() const { return (dir.Path() / "CASE.SOL").string(); }
  ScratchDir dir;
};

TEST_F(ReportFileTest, TheReportAppearsOnlyWhenCommitted) {
  ReportFile report;
  ASSERT_EQ(report.Create(Report()), 0);
  EXPECT_EQ(report.Path(), Report());
  EXPECT_EQ(dir.List().size(), 1u);  // the temporary file, beside the report
  EXPECT_FALSE(dir.Exists("CASE.SOL"));
  EXPECT_EQ(std::filesystem::path(report.TemporaryPath()).parent_path(), dir.Path());

  ASSERT_EQ(report.Commit("line 1\r\nline 2\r\n"), 0);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.SOL"});
  EXPECT_EQ(dir.Read("CASE.SOL"), "line 1\r\nline 2\r\n");
}

TEST_F(ReportFileTest, TheCommittedReportHasTheModeOfANewFile) {
  const mode_t old = ::umask(027);
  ReportFile report;
  ASSERT_EQ(report.Create(Report()), 0);
  ASSERT_EQ(report.Commit("x"), 0);
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(Report().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ReportFileTest, ACommitReplacesAnEarlierReport) {
  dir.Write("CASE.SOL", "old report");
  ReportFile report;
  ASSERT_EQ(report.Create(Report()), 0);
  EXPECT_EQ(dir.Read("CASE.SOL"), "old report");  // the check changes nothing
  ASSERT_EQ(report.Commit("new report"), 0);
  EXPECT_EQ(dir.Read("CASE.SOL"), "new report");
}

TEST_F(ReportFileTest, DiscardingLeavesAnEarlierReportUntouched) {
  dir.Write("CASE.SOL", "old report");
  {
    ReportFile report;
    ASSERT_EQ(report.Create(Report()), 0);
    report.Discard();
    EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.SOL"});
    ASSERT_EQ(report.Create(Report()), 0);
  }  // the destructor discards too
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.SOL"});
  EXPECT_EQ(dir.Read("CASE.SOL"), "old report");
}

TEST_F(ReportFileTest, AReportThatIsADirectoryCannotBeCreated) {
  std::filesystem::create_directory(dir.Path() / "CASE.SOL");
  ReportFile report;
  EXPECT_EQ(report.Create(Report()), EISDIR);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.SOL"});  // no temporary file
}

TEST_F(ReportFileTest, AMissingDirectoryFailsWithItsErrno) {
  ReportFile report;
  EXPECT_EQ(report.Create((dir.Path() / "none" / "CASE.SOL").string()), ENOENT);
  EXPECT_EQ(report.Commit("x"), EBADF);
}

TEST_F(ReportFileTest, AFailedRenameRemovesTheTemporaryFile) {
  ReportFile report;
  ASSERT_EQ(report.Create(Report()), 0);
  // The name is taken by a directory with an entry after the check.
  std::filesystem::create_directories(dir.Path() / "CASE.SOL" / "inside");
  EXPECT_EQ(report.Commit("x"), EISDIR);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"CASE.SOL"});
}

}  // namespace
}  // namespace tevo
