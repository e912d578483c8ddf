#include "platform/signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TEVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TEVO_SANITIZED 1
#endif
#endif

namespace tevo {

namespace {

// Plain statics: the handler must not touch anything that may be half-built.
volatile sig_atomic_t terminalSaved = 0;
int terminalFd = -1;
termios terminalMode;
termios waitMode;

constexpr int TemporarySlots = 8;
constexpr std::size_t NameRoom = 4096;  // a whole path, for a converter's file
struct TemporaryFile {
  volatile sig_atomic_t used;
  int folderFd;
  char name[NameRoom];
};
TemporaryFile temporaries[TemporarySlots];

// The handlers' own stack: a stack overflow leaves none to run on.
alignas(16) char handlerStack[1 << 16];

// The signals whose default action ends the process. SIGPIPE and SIGXFSZ are
// not among them: the process ignores them, so the write fails instead.
// The faults a sanitizer reports are left to it in such a build.
constexpr int FixedSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
#ifndef TEVO_SANITIZED
    SIGILL,  SIGBUS,    SIGFPE,  SIGSEGV,
#endif
};

void Cleanup(int sig) {
  UndoBeforeExit();
  // End the program as the signal would have, so the caller sees it: the
  // signal stays blocked until the handler returns, and then kills.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// The shell gives the terminal its own mode while the program is stopped;
// back in the foreground, a key wait needs its mode again.
void Continued(int) {
  if (terminalSaved && ::tcgetpgrp(terminalFd) == ::getpgrp()) {
    ::tcsetattr(terminalFd, TCSANOW, &waitMode);
  }
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);  // one handler at a time
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void UndoBeforeExit() {
  if (terminalSaved) ::tcsetattr(terminalFd, TCSANOW, &terminalMode);
  for (TemporaryFile& t : temporaries) {
    if (t.used) ::unlinkat(t.folderFd, t.name, 0);
  }
}

int TerminatingSignals(int* signals, int room) {
  int n = 0;
  const auto add = [&](int sig) {
    if (n < room) signals[n] = sig;
    ++n;
  };
  for (int sig : FixedSignals) add(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) add(sig);
  return n;
}

void InstallSignalCleanup() {
  stack_t stack {};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  ::sigaltstack(&stack, nullptr);

  int signals[64];
  const int n = TerminatingSignals(signals, 64);
  for (int i = 0; i < n && i < 64; ++i) Handle(signals[i], Cleanup, SA_ONSTACK);
  Handle(SIGCONT, Continued, SA_ONSTACK | SA_RESTART);
}

void RememberTerminalMode(int fd, const termios& saved, const termios& wait) {
  terminalSaved = 0;
  terminalFd = fd;
  terminalMode = saved;
  waitMode = wait;
  terminalSaved = 1;
}

void ForgetTerminalMode() { terminalSaved = 0; }

int RememberTemporaryFile(int folderFd, const char* name) {
  const std::size_t n = std::strlen(name);
  if (n >= NameRoom) return -1;
  for (int slot = 0; slot < TemporarySlots; ++slot) {
    TemporaryFile& t = temporaries[slot];
    if (t.used) continue;
    t.folderFd = folderFd;
    std::memcpy(t.name, name, n + 1);
    t.used = 1;
    return slot;
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < TemporarySlots) temporaries[slot].used = 0;
}

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &saved_);
}

SignalsBlocked::~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace tevo
