// The files a case argument names: the present rules first, then the
// argument itself when it is an existing .PRN file.
#include "driver/case_argument.h"

#include <gtest/gtest.h>

#include "platform/case_files.h"
#include "platform/case_names.h"

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tevo.h"

namespace tevo {
namespace {

using testing::ScratchDir;

// Paths here are relative to the scratch folder. inputName keeps its folder part, while the two
// file names are compared by their last part only, as they are looked up inside the folder already
// opened.
struct ArgumentCase {
  const char* what;
  std::vector<std::string> files;  // what the folder holds ("d/" a folder)
  std::string argument;
  std::string inputName, inputFile, reportFile;
};

TEST(NameCaseFiles, TheExtensionMayBeTypedWhenCaseDotPrnIsNotThere) {
  // The name in capitals with .PRN added is tried first, so "A.PRN" finds A.PRN.PRN even though
  // A.PRN exists. Only when that fails is the argument taken as typed, and then it must be a file:
  // "d.prn" is a folder, so the result stays D.PRN.PRN. Capitals apply to the last part alone, as
  // "sub/CASE14.SOL" shows.
  const ArgumentCase cases[] = {
      {"the present rules", {"CASE1.PRN"}, "case1", "CASE1.PRN", "CASE1.PRN", "CASE1.SOL"},
      {"a name that differs in case", {"case1.prn"}, "case1", "CASE1.PRN", "case1.prn",
       "CASE1.SOL"},
      {"the extension typed", {"sub/", "sub/case14.prn"}, "sub/case14.prn", "sub/case14.prn",
       "sub/case14.prn", "sub/CASE14.SOL"},
      {"in any case, and the report found as now", {"x.Prn", "x.sol"}, "x.Prn", "x.Prn", "x.Prn",
       "x.sol"},
      {"CASE.PRN.PRN comes first", {"A.PRN", "A.PRN.PRN"}, "A.PRN", "A.PRN.PRN", "A.PRN.PRN",
       "A.PRN.SOL"},
      {"a folder is no input file", {"d.prn/"}, "d.prn", "D.PRN.PRN", "D.PRN.PRN", "D.PRN.SOL"},
      {"a missing file", {}, "none.prn", "NONE.PRN.PRN", "NONE.PRN.PRN", "NONE.PRN.SOL"},
      {"the extension alone is no name", {".prn"}, ".prn", ".PRN.PRN", ".PRN.PRN", ".PRN.SOL"},
      {"another extension", {"b.prnx"}, "b.prnx", "B.PRNX.PRN", "B.PRNX.PRN", "B.PRNX.SOL"},
  };
  for (const ArgumentCase& c : cases) {
    // A fresh folder for each row, so files of one row cannot be found by the next.
    ScratchDir dir;
    for (const std::string& file : c.files) {
      // A folder has to be listed before the files in it, as "sub/" is.
      if (file.back() == '/') {
        std::filesystem::create_directories(dir.Path() / file);
      } else {
        dir.Write(file, "x");
      }
    }
    const std::string base = dir.Path().string() + "/";
    const std::string argument = base + c.argument;
    CaseFolder folder;
    // The folder must be open first, because NameCaseFiles searches through its descriptor.
    ASSERT_EQ(folder.Open(DirectoryPart(argument)), 0) << c.what;
    const CaseFiles files = NameCaseFiles(folder.Fd(), argument);
    EXPECT_EQ(files.inputName, base + c.inputName) << c.what;
    EXPECT_EQ(files.inputFile, FilePart(c.inputFile)) << c.what;
    EXPECT_EQ(files.reportFile, FilePart(c.reportFile)) << c.what;
  }
}

}  // namespace
}  // namespace tevo
