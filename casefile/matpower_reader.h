// The reader of version-2 case files: the tables mpc.bus, mpc.gen and
// mpc.branch as matrices of numbers, mpc.bus_name as a cell of texts,
// mpc.version, and the statements that files write after their tables to
// convert units (index names, names of numbers, mpc.baseMVA, whole columns,
// "if NAME ... end"), run in file order. Fields the load flow does not use
// are passed over when they hold plain values; every other statement is
// refused, with its line.
#pragma once

#include <string>
#include <string_view>

#include "casefile/source_case.h"

namespace tevo::casefile {

// Reads text (the whole file) into a SourceCase; a malformed source is a
// CaseFileError naming the line. source is the name the messages use.
SourceCase ReadMatpowerCase(std::string_view text, const std::string& source);

}  // namespace tevo::casefile
