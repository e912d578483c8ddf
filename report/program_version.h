// The program's name and version: the project version as --version shows it,
// and the fixed text of the report heading.
#pragma once

#include <string_view>

#include "tevo_version.h"

namespace tevo {

inline constexpr std::string_view ProgramVersion = "TEVO V" TEVO_VERSION;

// The report's layout gives its heading this text, whatever the version.
inline constexpr std::string_view ReportHeadingProgram = "TEVO V1.11";

}  // namespace tevo
