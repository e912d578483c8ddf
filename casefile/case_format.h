// Which standard case format a text is, by its content alone (whatever the
// file's extension), and the reading of either into one SourceCase.
#pragma once

#include <string>
#include <string_view>

#include "casefile/source_case.h"

namespace tevo::casefile {

enum class CaseFormat { Unknown, Matpower, CommonData };

// A Common Data Format file has a card that starts "BUS DATA FOLLOWS"; a
// MATPOWER case assigns fields of mpc.
CaseFormat RecognizeCaseFormat(std::string_view text);

// Reads text of a recognised format; a CaseFileError otherwise.
SourceCase ReadCase(std::string_view text, const std::string& source);

}  // namespace tevo::casefile
