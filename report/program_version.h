// The program's name and version as the report heading and --version show it.
#pragma once

#include <string_view>

namespace tevo {

inline constexpr std::string_view ProgramVersion = "TEVO V1.11";

}  // namespace tevo
