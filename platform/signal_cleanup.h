// What must be undone even when the program is ended by a signal: the
// terminal mode of a key wait and the named temporary files of the outputs.
// Every terminating signal that can be caught is handled; the handler uses
// only async-signal-safe calls, then ends the program by the same signal. A
// key wait's terminal mode is also set again when the program is continued
// after a stop (Ctrl-Z and fg), since the shell puts its own mode back.
#pragma once

#include <signal.h>
#include <termios.h>

namespace tevo {

// Handlers for every signal whose default action ends the program (but
// SIGPIPE and SIGXFSZ, which the process ignores so that writes fail with
// their errno), run on a stack of their own so that a stack overflow is
// cleaned up too; and the SIGCONT handler of the key waits. A signal ignored
// by whoever started the program stays ignored.
void InstallSignalCleanup();

// The signals InstallSignalCleanup handles to end the program, for the tests.
int TerminatingSignals(int* signals, int room);

// The terminal mode to put back on fd if a signal ends a key wait, and the
// mode of the wait itself, set again when the program is continued.
void RememberTerminalMode(int fd, const termios& saved, const termios& wait);
void ForgetTerminalMode();

// A named temporary file, name in the folder open as folderFd, to remove if a
// signal ends the run. Returns its slot, or -1 when all are taken or the name
// is too long (then it is not removed by a signal). Call both with the
// signals blocked, together with the creation and the removal or rename, so
// that no signal falls between them.
int RememberTemporaryFile(int folderFd, const char* name);
void ForgetTemporaryFile(int slot);

// What the signal cleanup undoes, for an exit that cannot unwind: the
// terminal mode of a key wait and the named temporary files.
// Async-signal-safe.
void UndoBeforeExit();

// Blocks every signal that can be blocked while it lives.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace tevo
