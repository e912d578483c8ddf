/*
 * Checks how a command argument becomes a file name and how that name is matched to what a folder
 * really holds. FormCaseName builds the upper-case name with its extension, DirectoryPart and
 * FilePart split a path at its last slash, and FindCaseFile looks in an open folder for the name
 * in any case. Where it finds no match it gives the name back unchanged, so the caller has a name
 * in either case.
 */
#include "platform/case_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>

#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::ScratchDir;

TEST(FormCaseName, UpperCasesOnlyTheFileNamePartAndAddsTheExtension) {
  const struct {
    const char* argument;
    const char* extension;
    const char* name;
  } cases[] = {
      {"case1", ".PRN", "CASE1.PRN"},
      {"case1", ".SOL", "CASE1.SOL"},
      {"cases/case1", ".PRN", "cases/CASE1.PRN"},
      {"My.Dir/sub/Case_1", ".SOL", "My.Dir/sub/CASE_1.SOL"},
      {"/abs/path/x", ".PRN", "/abs/path/X.PRN"},
      {"case1.prn", ".PRN", "CASE1.PRN.PRN"},  // an extension stays part of the name
      {"b\xc3\xa4r", ".PRN", "B\xc3\xa4R.PRN"},   // only a-z change
      {"", ".PRN", ".PRN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormCaseName(c.argument, c.extension), c.name) << c.argument;
  }
}

TEST(FormCaseName, CutsTheNameTo255CharactersBeforeUpperCasing) {
  const std::string argument(253, 'a');
  const std::string name = FormCaseName(argument, ".PRN");
  // The cut is made on the joined name: 253 letters and the 4 characters of ".PRN" are 257, so the
  // last two are lost.
  EXPECT_EQ(name, std::string(253, 'A') + ".P");
  // The 300 letters already pass the limit, so nothing of the extension is left.
  EXPECT_EQ(FormCaseName(std::string(300, 'b'), ".SOL"), std::string(255, 'B'));
}

TEST(DirectoryPart, IsEverythingUpToTheLastSlash) {
  EXPECT_EQ(DirectoryPart("CASE1.PRN"), "");
  EXPECT_EQ(DirectoryPart("sub/CASE1.PRN"), "sub/");
  EXPECT_EQ(DirectoryPart("/a/b/C.PRN"), "/a/b/");
}

// The name FindCaseFile gives in the folder sub of dir.
std::string Found(const ScratchDir& dir, const std::string& sub, const std::string& name) {
  const std::string folder = (dir.Path() / sub).string();
  // With O_PATH the descriptor only marks the place of the folder and cannot itself be read. For a
  // missing folder it is -1, which goes to FindCaseFile as it is.
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::string found = FindCaseFile(fd, name);
  if (fd >= 0) ::close(fd);
  return found;
}

TEST(FindCaseFile, PrefersTheExactNameThenTheFirstCaseInsensitiveMatch) {
  ScratchDir dir;
  EXPECT_EQ(Found(dir, "", "CASE1.PRN"), "CASE1.PRN");  // nothing there: the name

  dir.Write("case1.prn", "x");
  EXPECT_EQ(Found(dir, "", "CASE1.PRN"), "case1.prn");

  dir.Write("Case1.Prn", "x");  // 'C' sorts before 'c'
  dir.Write("case1.PRN", "x");
  dir.Write("CASE1.PRNX", "x");  // not a match
  EXPECT_EQ(Found(dir, "", "CASE1.PRN"), "Case1.Prn");

  dir.Write("CASE1.PRN", "x");
  EXPECT_EQ(Found(dir, "", "CASE1.PRN"), "CASE1.PRN");
}

TEST(FindCaseFile, LooksOnlyInItsFolder) {
  ScratchDir dir;
  dir.Write("case2.prn", "x");
  dir.Write("sub/Case2.prn", "x");
  // The result is the bare entry name without "sub/", and the file of the same name in the parent
  // folder plays no part.
  EXPECT_EQ(Found(dir, "sub", "CASE2.PRN"), "Case2.prn");
  EXPECT_EQ(Found(dir, "none", "CASE2.PRN"), "CASE2.PRN");  // no folder: the name
}

TEST(FindCaseFile, ADirectoryCountsAsAnEntry) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "case3.sol");
  // The search goes by name alone; whether the entry can be opened as a file shows only later.
  EXPECT_EQ(Found(dir, "", "CASE3.SOL"), "case3.sol");
}

TEST(FilePart, IsEverythingAfterTheLastSlash) {
  // Without a slash the whole path is the file part, just as DirectoryPart is then empty.
  EXPECT_EQ(FilePart("CASE1.PRN"), "CASE1.PRN");
  EXPECT_EQ(FilePart("sub/CASE1.PRN"), "CASE1.PRN");
  EXPECT_EQ(FilePart("/a/b/"), "");
}

}  // namespace
}  // namespace tevo
