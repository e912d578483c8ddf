// The reader of the IEEE Common Data Format: the title card (the base power),
// the BUS DATA and BRANCH DATA sections in their fixed columns, each ended by
// a -999 card; the LOSS ZONES, INTERCHANGE DATA and TIE LINES sections are
// skipped (their rows counted, as area data that is dropped). A UTF-8
// byte-order mark before the title card is passed over.
#pragma once

#include <string>
#include <string_view>

#include "casefile/source_case.h"

namespace tevo::casefile {

// Reads text (the whole file) into a SourceCase; a field that does not parse
// in its columns, the MVA base running on past its columns and a digit in
// the blank column after a bus number are a CaseFileError naming the line,
// the columns and the text found there.
SourceCase ReadCommonDataCase(std::string_view text, const std::string& source);

// Whether text has a card that starts with "BUS DATA FOLLOWS".
bool LooksLikeCommonData(std::string_view text);

}  // namespace tevo::casefile
