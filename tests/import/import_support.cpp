/*
 * Finds fixtures, runs the importer binary and splits or edits text for the tests, with both paths
 * set by macros when the tests are built.
 */
#include "import_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tevo::testing {

std::filesystem::path ImportData() { return std::filesystem::path(TEVO_TEST_DATA) / "import"; }

RunResult RunImporter(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
  RunOptions options;
  options.program = TEVO_IMPORT_BINARY;
  return RunTevo(args, cwd, options);
}

std::vector<std::string> RowItems(const std::string& line) {
  // Without " (" the whole line is kept, as find then gives npos.
  std::istringstream in(line.substr(0, line.find(" (")));
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  return items;
}

std::string Edited(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    // This failure does not stop the caller, which goes on with the unedited text.
    ADD_FAILURE() << "the fixture has no \"" << from << "\"";
    return text;
  }
  return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace tevo::testing
