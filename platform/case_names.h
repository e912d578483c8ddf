// The names of a case's files on a case-sensitive file system: the directory
// part of the case name is kept as given, the file-name part is upper-cased
// with the extension added; an existing file that matches the name but for
// the case of its letters stands in for it.
#pragma once

#include <string>
#include <string_view>

namespace tevo {

inline constexpr std::size_t MaxFileNameLength = 255;

// argument + extension, cut to 255 characters, with a-z of the part after the
// last '/' turned into A-Z ("sub/case1", ".PRN" gives "sub/CASE1.PRN"). The
// driver refuses an argument whose names would need the cut.
std::string FormCaseName(std::string_view argument, std::string_view extension);

// The directory part of name, up to and including its last '/' ("" if none).
std::string DirectoryPart(std::string_view name);

// The file-name part of name, after its last '/'.
std::string FilePart(std::string_view name);

// True when the argument names a folder rather than a case: its file-name
// part is empty ("sub/", ""), "." or "..". Its files would be the hidden
// ".PRN" and ".SOL" of that folder.
bool NamesAFolder(std::string_view argument);

// fileName itself if an entry of that name exists in the folder open as
// folderFd; otherwise the first entry of the folder, in byte order, whose
// name equals fileName but for the case of a-z; otherwise fileName.
std::string FindCaseFile(int folderFd, const std::string& fileName);

// True when an entry fileName exists in the folder open as folderFd (a
// dangling link included).
bool EntryExists(int folderFd, const std::string& fileName);

// True when fileName in the folder open as folderFd is a regular file (links
// followed).
bool IsRegularFile(int folderFd, const std::string& fileName);

}  // namespace tevo
