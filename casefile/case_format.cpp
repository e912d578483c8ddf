/*
 * Chooses a reader by searching the text for each format's signs and hands it the whole text.
 */
#include "casefile/case_format.h"

#include "casefile/case_file_error.h"
#include "casefile/cdf_reader.h"
#include "casefile/matpower_reader.h"

namespace tevo::casefile {

CaseFormat RecognizeCaseFormat(std::string_view text) {
  // Tested first, so a text that passes both tests is read as Common Data.
  if (LooksLikeCommonData(text)) return CaseFormat::CommonData;
  if (text.find("mpc.") != std::string_view::npos) return CaseFormat::Matpower;
  return CaseFormat::Unknown;
}

SourceCase ReadCase(std::string_view text, const std::string& source) {
  switch (RecognizeCaseFormat(text)) {
    case CaseFormat::CommonData: return ReadCommonDataCase(text, source);
    case CaseFormat::Matpower: return ReadMatpowerCase(text, source);
    case CaseFormat::Unknown: break;
  }
  Refuse(source, 0,
         "not a case file: it has neither MATPOWER assignments (mpc.bus, ...) nor an IEEE "
         "Common Data Format card \"BUS DATA FOLLOWS\".");
}

}  // namespace tevo::casefile
