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
// last '/' turned into A-Z ("sub/case1", ".PRN" gives "sub/CASE1.PRN").
std::string FormCaseName(std::string_view argument, std::string_view extension);

// The directory part of name, up to and including its last '/' ("" if none).
std::string DirectoryPart(std::string_view name);

// name itself if an entry of that name exists; otherwise the first entry of
// its directory, in byte order, whose name equals the file-name part but for
// the case of a-z (kept with the directory part); otherwise name.
std::string FindCaseFile(const std::string& name);

// True when an entry of that name exists (a dangling link included).
bool EntryExists(const std::string& name);

// True when name is an existing regular file (links followed).
bool IsRegularFile(const std::string& name);

}  // namespace tevo
