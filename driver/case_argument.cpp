/*
 * Works out which input file a case argument means and which report goes beside it. CaseNamesFit
 * judges length alone and comes first: for an overlong argument without a typed extension,
 * NameCaseFiles would leave both input names empty. NameCaseFiles then looks in the open folder
 * and prefers the name with the extension added to the name as typed.
 */
#include "driver/case_argument.h"

#include "platform/case_names.h"

namespace tevo {

namespace {

constexpr std::string_view InputExtension = ".PRN";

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

bool PresentNamesFit(std::string_view argument) {
  return argument.size() + InputExtension.size() <= MaxFileNameLength;
}

}  // namespace

bool CaseNamesFit(std::string_view argument) {
  return PresentNamesFit(argument) ||
         (HasInputExtension(argument) && argument.size() <= MaxFileNameLength);
}

CaseFiles NameCaseFiles(int folderFd, std::string_view argument) {
  CaseFiles files;
  std::string_view reportBase = argument;
  if (PresentNamesFit(argument)) {
    files.inputName = FormCaseName(argument, InputExtension);
    files.inputFile = FindCaseFile(folderFd, FilePart(files.inputName));
  }
  const std::string typed = FilePart(argument);
  // The typed name wins only when the longer one cannot be formed, or is absent while the typed
  // one is a regular file.
  if (HasInputExtension(argument) &&
      (!PresentNamesFit(argument) ||
       (!EntryExists(folderFd, files.inputFile) && IsRegularFile(folderFd, typed)))) {
    files.inputName = argument;
    files.inputFile = typed;
    // Drops four characters, so "case14.prn" reports under the base "case14", not "case14.prn".
    reportBase.remove_suffix(InputExtension.size());
  }
  files.reportName = FormCaseName(reportBase, ReportExtension);
  files.reportFile = FindCaseFile(folderFd, FilePart(files.reportName));
  return files;
}

}  // namespace tevo
