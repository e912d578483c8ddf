// The two files a case argument names, in the case's folder: CASE.PRN and
// CASE.SOL by the rules of case names, or, when CASE.PRN is not there (or its
// name would be too long) and the argument is itself a .PRN file (the
// extension typed, in any case), that file and the report beside it.
#pragma once

#include <string>
#include <string_view>

namespace tevo {

inline constexpr std::string_view ReportExtension = ".SOL";

struct CaseFiles {
  std::string inputName;   // the input's name as the messages show it
  std::string inputFile;   // the input file, in the case's folder
  std::string reportName;  // the report's name as formed, ending in ".SOL"
  std::string reportFile;  // the report, in the case's folder
};

// False when the argument's names could only be formed by the cut to 255
// characters, which could name another file, the input itself among them.
bool CaseNamesFit(std::string_view argument);

// The names, looked up in the folder open as folderFd, which is the
// argument's directory part.
CaseFiles NameCaseFiles(int folderFd, std::string_view argument);

}  // namespace tevo
