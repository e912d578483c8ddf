// The reader of version-2 case files: the assignments mpc.baseMVA, mpc.version,
// mpc.bus, mpc.gen, mpc.branch and mpc.bus_name, written as plain matrices
// of numbers (and a cell of names); every other statement is skipped.
#pragma once

#include <string>
#include <string_view>

#include "casefile/source_case.h"

namespace tevo::casefile {

// Reads text (the whole file) into a SourceCase; a malformed source is an
// CaseFileError naming the line. source is the name the messages use.
SourceCase ReadMatpowerCase(std::string_view text, const std::string& source);

}  // namespace tevo::casefile
