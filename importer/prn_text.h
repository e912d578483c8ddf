// The text of a .PRN table for a mapped case: CR LF line ends, review word
// N, the rows in their fixed order with the columns aligned, and each row's
// remarks in parentheses after its last item (the reader ignores them).
#pragma once

#include <string>

#include "importer/case_mapping.h"

namespace tevo::import {

// A number that has no text the table's reader reads back to the same
// double is a CaseFileError naming the source line of its row.
std::string PrnText(const PrnCase& prn, const std::string& source);

}  // namespace tevo::import
