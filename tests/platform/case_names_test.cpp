#include "platform/case_names.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(name, std::string(253, 'A') + ".P");
  EXPECT_EQ(FormCaseName(std::string(300, 'b'), ".SOL"), std::string(255, 'B'));
}

TEST(DirectoryPart, IsEverythingUpToTheLastSlash) {
  EXPECT_EQ(DirectoryPart("CASE1.PRN"), "");
  EXPECT_EQ(DirectoryPart("sub/CASE1.PRN"), "sub/");
  EXPECT_EQ(DirectoryPart("/a/b/C.PRN"), "/a/b/");
}

TEST(FindCaseFile, PrefersTheExactNameThenTheFirstCaseInsensitiveMatch) {
  ScratchDir dir;
  const std::string base = dir.Path().string() + "/";
  EXPECT_EQ(FindCaseFile(base + "CASE1.PRN"), base + "CASE1.PRN");  // nothing there: the name

  dir.Write("case1.prn", "x");
  EXPECT_EQ(FindCaseFile(base + "CASE1.PRN"), base + "case1.prn");

  dir.Write("Case1.Prn", "x");  // 'C' sorts before 'c'
  dir.Write("case1.PRN", "x");
  dir.Write("CASE1.PRNX", "x");  // not a match
  EXPECT_EQ(FindCaseFile(base + "CASE1.PRN"), base + "Case1.Prn");

  dir.Write("CASE1.PRN", "x");
  EXPECT_EQ(FindCaseFile(base + "CASE1.PRN"), base + "CASE1.PRN");
}

TEST(FindCaseFile, LooksOnlyInTheDirectoryOfTheName) {
  ScratchDir dir;
  const std::string base = dir.Path().string() + "/";
  dir.Write("case2.prn", "x");
  dir.Write("sub/Case2.prn", "x");
  EXPECT_EQ(FindCaseFile(base + "sub/CASE2.PRN"), base + "sub/Case2.prn");
  EXPECT_EQ(FindCaseFile(base + "none/CASE2.PRN"), base + "none/CASE2.PRN");
}

TEST(FindCaseFile, ADirectoryCountsAsAnEntry) {
  ScratchDir dir;
  const std::string base = dir.Path().string() + "/";
  std::filesystem::create_directory(dir.Path() / "case3.sol");
  EXPECT_EQ(FindCaseFile(base + "CASE3.SOL"), base + "case3.sol");
}

}  // namespace
}  // namespace tevo
