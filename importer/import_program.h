// tevo-import as a routine: the command line in, the texts for standard
// output and standard error and the exit status out; the .PRN file written
// on success. main() only moves the texts to the descriptors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importer/case_mapping.h"
#include "casefile/source_case.h"

namespace tevo::import {

inline constexpr int ImportWritten = 0;
inline constexpr int ImportFailed = 1;
inline constexpr int ImportUsage = 2;

// Sources beyond this size are refused before they are read whole.
inline constexpr std::size_t MaxSourceBytes = std::size_t{256} << 20;

// Reads a source's text in the format its content shows; source names it in
// the messages.
SourceCase ReadSourceCase(std::string_view text, const std::string& source);

// The --report table.
std::string MappingTable(const Conversion& conversion);

int RunImport(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace tevo::import
