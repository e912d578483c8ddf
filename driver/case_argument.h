// The two files a case argument names: CASE.PRN and CASE.SOL by the rules of
// case names, or, when CASE.PRN is not there and the argument is itself an
// existing .PRN file (the extension typed, in any case), that file and the
// report beside it.
#pragma once

#include <string>
#include <string_view>

namespace tevo {

struct CaseFiles {
  std::string inputName;   // the input's name as the messages show it
  std::string inputPath;   // the input file to open
  std::string reportName;  // the report's name as formed, ending in ".SOL"
  std::string reportPath;  // the report to write
};

CaseFiles NameCaseFiles(std::string_view argument);

}  // namespace tevo
