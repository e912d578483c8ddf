// A .PRN table as a case of the full model: read by the format's own reader
// (its grammar, checks and messages), then stated as a case file would state
// the same network, so that the full model's grid is built from it as from
// any case file. No taps, no shunts, no limits: one generator at each
// generator bus and at the swing bus, unlimited.
#pragma once

#include <string>
#include <vector>

#include "casefile/source_case.h"

namespace tevo::python {

struct PrnCase {
  casefile::SourceCase source;
  std::vector<std::string> warnings;  // the reader's, as the program words them
};

// Reads the bytes of a .PRN file named name (as messages show it). An input
// error is a casefile::CaseFileError with the program's message and its
// location line.
PrnCase ReadPrnCase(std::string bytes, const std::string& name);

}  // namespace tevo::python
