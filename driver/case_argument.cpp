#include "driver/case_argument.h"

#include "platform/case_names.h"

namespace tevo {

namespace {

constexpr std::string_view InputExtension = ".PRN";
constexpr std::string_view ReportExtension = ".SOL";

// "case14.prn", "sub/CASE14.Prn": a file name (not the extension alone) that
// ends with .PRN in any case.
bool HasInputExtension(std::string_view argument) {
  const std::string_view file = argument.substr(DirectoryPart(argument).size());
  if (file.size() <= InputExtension.size()) return false;
  const std::string_view tail = file.substr(file.size() - InputExtension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i] >= 'a' && tail[i] <= 'z' ? static_cast<char>(tail[i] - 'a' + 'A')
                                                    : tail[i];
    if (c != InputExtension[i]) return false;
  }
  return true;
}

}  // namespace

CaseFiles NameCaseFiles(std::string_view argument) {
  CaseFiles files;
  files.inputName = FormCaseName(argument, InputExtension);
  files.inputPath = FindCaseFile(files.inputName);
  std::string_view reportBase = argument;
  if (!EntryExists(files.inputPath) && HasInputExtension(argument) &&
      IsRegularFile(std::string(argument))) {
    files.inputName = argument;
    files.inputPath = argument;
    reportBase.remove_suffix(InputExtension.size());
  }
  files.reportName = FormCaseName(reportBase, ReportExtension);
  files.reportPath = FindCaseFile(files.reportName);
  return files;
}

}  // namespace tevo
