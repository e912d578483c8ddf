// The id of one run of the program, which every result file of the run
// carries: sixteen lower-case hexadecimal digits from the system's random
// source, so that no two runs share one.
#pragma once

#include <string>

namespace tevo {

std::string NewRunId();

}  // namespace tevo
