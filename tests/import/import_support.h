// Shared helpers of the importer's tests: the fixtures, the real tevo-import
// binary, a .PRN table taken apart into its rows (with the lines of
// support/text_lines.h), and sources edited from a fixture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tevo.h"
#include "support/text_lines.h"

namespace tevo::testing {

std::filesystem::path ImportData();  // tests/data/import

// Runs this build's tevo-import in cwd.
RunResult RunImporter(const std::vector<std::string>& args, const std::filesystem::path& cwd);

// The items of a table row before its remark (the words up to " (").
std::vector<std::string> RowItems(const std::string& line);

// text with its first `from` replaced by `to`; fails the test if absent.
std::string Edited(const std::string& text, const std::string& from, const std::string& to);

}  // namespace tevo::testing
