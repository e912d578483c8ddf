// Entry point: prepares the process and the console, runs one case and turns
// a stop into its message and exit code.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "console/run_stop.h"
#include "console/std_device.h"
#include "driver/driver.h"
#include "platform/case_files.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process_setup.h"

namespace {

// The stop's message; a console that fails while showing it leaves one more
// try for the message of that failure.
void ShowStop(tevo::Console& console, const tevo::RunStop& stop) {
  try {
    if (stop.Message().empty()) {
      console.Flush();
    } else {
      console.WriteError(stop.Message());
    }
  } catch (const tevo::RunStop& again) {
    try {
      console.WriteError(again.Message());
    } catch (const tevo::RunStop&) {
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  tevo::PrepareProcess();
  tevo::StdDevice device;
  tevo::Console console(device);
  tevo::ReportFile report;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return tevo::RunProgram(args, console, report, tevo::ReadSystemDateTime);
  } catch (const tevo::RunStop& stop) {
    report.Discard();
    ShowStop(console, stop);
    return stop.ExitCode();
  } catch (const std::bad_alloc&) {
    // Memory running out while a huge input is read, say: still a worded
    // stop, never a crash report.
    report.Discard();
    ShowStop(console, tevo::RunStop("Run-time error: not enough memory."));
    return tevo::ExitFailure;
  } catch (const std::exception& failure) {
    // Nothing the run expects: still a worded stop.
    report.Discard();
    ShowStop(console, tevo::RunStop(std::string("Run-time error: ") + failure.what()));
    return tevo::ExitFailure;
  }
}
