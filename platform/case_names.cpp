/*
 * Builds a case's file name from its argument and looks that name up in an open folder.
 * FormCaseName works on the text alone; FindCaseFile then takes the file-name part, without its
 * directory, and settles which entry stands for it. The lookups go through the folder's
 * descriptor, so the working directory plays no part.
 */
#include "platform/case_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tevo {

namespace {

// Independent of the locale: the bytes of a UTF-8 letter stay as they are and must match exactly.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string DirectoryPart(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1));
}

std::string FormCaseName(std::string_view argument, std::string_view extension) {
  std::string name(argument);
  name.append(extension);
  // The cut counts the directory part and falls on the end of the extension first: 253 bytes plus
  // ".PRN" keep only ".P".
  if (name.size() > MaxFileNameLength) name.resize(MaxFileNameLength);
  const std::size_t slash = name.rfind('/');
  const std::size_t first = slash == std::string::npos ? 0 : slash + 1;
  for (std::size_t i = first; i < name.size(); ++i) name[i] = UpperAscii(name[i]);
  return name;
}

std::string FilePart(std::string_view name) {
  return std::string(name.substr(DirectoryPart(name).size()));
}

bool NamesAFolder(std::string_view argument) {
  const std::string file = FilePart(argument);
  return file.empty() || file == "." || file == "..";
}

bool EntryExists(int folderFd, const std::string& fileName) {
  struct stat info {};
  return ::fstatat(folderFd, fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool IsRegularFile(int folderFd, const std::string& fileName) {
  struct stat info {};
  return ::fstatat(folderFd, fileName.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

std::string FindCaseFile(int folderFd, const std::string& fileName) {
  if (EntryExists(folderFd, fileName)) return fileName;

  // A descriptor of its own for the listing, which closedir() closes.
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be listed gives the name back unchanged, so the caller gets no error from
  // here.
  if (listFd < 0) return fileName;
  DIR* stream = ::fdopendir(listFd);
  if (stream == nullptr) {
    ::close(listFd);
    return fileName;
  }
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(stream)) {
    if (SameIgnoringCase(entry->d_name, fileName)) matches.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  if (matches.empty()) return fileName;
  // readdir() promises no order; the smallest name makes the choice repeatable, "Case1.PRN" before
  // "case1.PRN".
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace tevo
