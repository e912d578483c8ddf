// The run of a full case: a standard case file (MATPOWER or IEEE Common Data
// Format) named by the argument, read whole, solved by the full model and
// reported in its own layout beside the .PRN format's path.
#pragma once

#include <optional>

#include "driver/options.h"
#include "platform/case_files.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace tevo {

// Runs the case when the argument names one: no CASE.PRN is found for it,
// and it is an existing file whose content is a case file of either format.
// Returns the exit code (0 converged, 3 not, 1 by a RunStop), or nothing
// when the argument is no such file, for the .PRN path to run as ever. The
// report's temporary file lives in report, which the caller discards on a
// stop.
std::optional<int> RunFullCase(const Options& options, Console& console, OutputFile& report,
                               DateTime (*clock)());

}  // namespace tevo
