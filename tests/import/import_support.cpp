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

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the text does not end with a line end";
      lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> RowItems(const std::string& line) {
  std::istringstream in(line.substr(0, line.find(" (")));
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  return items;
}

std::string Edited(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "the fixture has no \"" << from << "\"";
    return text;
  }
  return text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace tevo::testing
