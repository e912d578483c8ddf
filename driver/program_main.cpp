#include "driver/program_main.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "console/run_stop.h"
#include "platform/case_files.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/heap_pages.h"
#include "platform/process_setup.h"
#include "console/std_device.h"

namespace tevo {

namespace {

constexpr const char* OutOfMemory = "Run-time error: not enough memory.";

// The stop's message; a console that fails while showing it leaves one more
// try for the message of that failure. Nothing here may let an exception
// out: memory may have run out.
void ShowStop(Console& console, std::string_view message) {
  try {
    if (message.empty()) {
      console.Flush();
    } else {
      console.WriteError(message);
    }
  } catch (const RunStop& again) {
    try {
      console.WriteError(again.Message());
    } catch (...) {
    }
  } catch (...) {
    try {
      console.WriteError(OutOfMemory);
    } catch (...) {
    }
  }
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  // None of these throws; everything that may runs inside the try.
  PrepareProcess();
  UseLargeHeapPages();
  StdDevice device;
  Console console(device);
  OutputFile report;
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunProgram(args, console, report, ReadSystemDateTime);
  } catch (const RunStop& stop) {
    report.Discard();
    ShowStop(console, stop.Message());
    return stop.ExitCode();
  } catch (const std::bad_alloc&) {
    // Memory running out anywhere, the argument vector included: still a
    // worded stop, never a crash report.
    report.Discard();
    ShowStop(console, OutOfMemory);
    return ExitFailure;
  } catch (const std::exception& failure) {
    // Nothing the run expects: still a worded stop.
    report.Discard();
    try {
      ShowStop(console, std::string("Run-time error: ") + failure.what());
    } catch (...) {
      ShowStop(console, OutOfMemory);
    }
    return ExitFailure;
  }
}

}  // namespace tevo
