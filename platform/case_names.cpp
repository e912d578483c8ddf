#include "platform/case_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace tevo {

namespace {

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
  if (name.size() > MaxFileNameLength) name.resize(MaxFileNameLength);
  const std::size_t slash = name.rfind('/');
  const std::size_t first = slash == std::string::npos ? 0 : slash + 1;
  for (std::size_t i = first; i < name.size(); ++i) name[i] = UpperAscii(name[i]);
  return name;
}

bool EntryExists(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FindCaseFile(const std::string& name) {
  if (EntryExists(name)) return name;

  const std::string dir = DirectoryPart(name);
  const std::string_view file = std::string_view(name).substr(dir.size());
  DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) return name;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(stream)) {
    if (SameIgnoringCase(entry->d_name, file)) matches.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  if (matches.empty()) return name;
  return dir + *std::min_element(matches.begin(), matches.end());
}

}  // namespace tevo
