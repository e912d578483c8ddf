// The solved case as one JSON document for scripts (CASE.JSON): the case,
// how the solution was reached, every bus, every link and the losses, each
// real at full precision.
#pragma once

#include <string>
#include <string_view>

#include "network/large_network.h"
#include "network/network.h"
#include "report/run_stamp.h"

namespace tevo {

// The layout's version; a change of keys or meanings gives a new one.
inline constexpr std::string_view JsonFormatVersion = "1";

// The document's text (UTF-8, LF line ends), of either set of tables.
// inputPath is the file that was read; the stamp is the run's (member run).
std::string JsonResults(const Network& net, std::string_view inputPath, const RunStamp& stamp);
std::string JsonResults(const LargeNetwork& net, std::string_view inputPath,
                        const RunStamp& stamp);

}  // namespace tevo
