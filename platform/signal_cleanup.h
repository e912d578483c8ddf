// What must be undone even when the program is ended by a signal: the
// terminal mode of a key wait and the temporary report file. The handlers use
// only async-signal-safe calls, then end the program by the same signal.
#pragma once

#include <termios.h>

namespace tevo {

// Handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT.
void InstallSignalCleanup();

// The terminal mode to put back on fd if a signal comes during a key wait.
void RememberTerminalMode(int fd, const termios& mode);
void ForgetTerminalMode();

// The temporary report to remove if a signal ends the run (at most 4095 bytes
// of path; a longer one is not registered).
void RememberTemporaryFile(const char* path);
void ForgetTemporaryFile();

}  // namespace tevo
