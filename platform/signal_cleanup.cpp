#include "platform/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace tevo {

namespace {

// Plain statics: the handler must not touch anything that may be half-built.
volatile sig_atomic_t terminalSaved = 0;
int terminalFd = -1;
termios terminalMode;

constexpr std::size_t PathRoom = 4096;
volatile sig_atomic_t temporarySaved = 0;
char temporaryPath[PathRoom];

void Cleanup(int sig) {
  if (terminalSaved) ::tcsetattr(terminalFd, TCSANOW, &terminalMode);
  if (temporarySaved) ::unlink(temporaryPath);
  // End the program as the signal would have, so the caller sees it.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = Cleanup;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    // A signal ignored by whoever started the program stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

void RememberTerminalMode(int fd, const termios& mode) {
  terminalSaved = 0;
  terminalFd = fd;
  terminalMode = mode;
  terminalSaved = 1;
}

void ForgetTerminalMode() { terminalSaved = 0; }

void RememberTemporaryFile(const char* path) {
  temporarySaved = 0;
  const std::size_t n = std::strlen(path);
  if (n >= PathRoom) return;
  std::memcpy(temporaryPath, path, n + 1);
  temporarySaved = 1;
}

void ForgetTemporaryFile() { temporarySaved = 0; }

}  // namespace tevo
