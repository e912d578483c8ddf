// The run of one case: the sixteen steps from the command line to the saved
// report, in their fixed order. A stop on the way ends it by RunStop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "network/network.h"
#include "platform/case_files.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace tevo {

using Clock = DateTime (*)();

// The network with its four matrices; an allocation failure ends the run with
// a worded message.
std::unique_ptr<Network> AllocateNetwork();

// Runs the command line args (the arguments after the program name: options,
// then the case name) and returns the exit code: 0 when the report was
// written, or for --help and --version; 2 for an unknown option, and after
// the usage screen for a case count other than one; 3 when the report was
// written but the Newton iteration did not converge. The report's temporary
// file lives in report, which the caller discards on a stop.
int RunProgram(const std::vector<std::string>& args, Console& console, OutputFile& report,
               Clock clock);

}  // namespace tevo
