// The test fixtures: the sample case (examples/SAMPLE.PRN, its one home), the
// input fixtures, the case files of a folder, and the reference cases, each
// input with its independent solution (tests/data/cases/NAME.json; the
// sample's input is the example).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "report/run_stamp.h"

namespace tevo::testing {

std::filesystem::path SampleFile();
std::string SampleText();

// The input fixture of that name (without .PRN): a file of tests/data/input
// or an edit of the sample (support/sample_edits.h).
std::string InputFixture(const std::string& name);

// The .PRN files directly in dir, sorted by name.
std::vector<std::filesystem::path> CaseFiles(const std::filesystem::path& dir);

struct ReferenceCase {
  std::string name;                // the input's name without .PRN
  std::filesystem::path input;     // the .PRN
  std::filesystem::path solution;  // the .json
};

inline void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

// The cases of tests/data/cases and the sample, sorted by name.
std::vector<ReferenceCase> ReferenceCases();

// The input of the reference case of that name.
std::filesystem::path ReferenceInput(const std::string& name);

// The stamp the result writers get in process: 7 March 1994, 9:05:02 (the
// golden runs' clock) and the id "0123456789abcdef".
RunStamp TestStamp();

}  // namespace tevo::testing
