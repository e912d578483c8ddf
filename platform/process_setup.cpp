#include "platform/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/signal_cleanup.h"

namespace tevo {

namespace {

// Memory held back from the start and given up at the first allocation that
// fails: the exception that reports the failure, and the message, need some
// of their own, and the runtime's emergency pool for exceptions may itself
// not have been allocated.
constexpr std::size_t ReserveBytes = 64 << 10;
void* reserve = nullptr;

// Without even the reserve no exception can be thrown: the stop is made here.
[[noreturn]] void OutOfMemoryStop() {
  static constexpr char Message[] = "\a\nRun-time error: not enough memory.\n";
  [[maybe_unused]] const ssize_t n = ::write(2, Message, sizeof Message - 1);
  UndoBeforeExit();
  ::_exit(1);
}

void AllocationFailed() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);  // tried again; the next failure throws std::bad_alloc
}

}  // namespace

void PrepareProcess() {
  reserve = std::malloc(ReserveBytes);
  std::set_new_handler(reserve != nullptr ? AllocationFailed : OutOfMemoryStop);

  // In ascending order, so open() returns exactly the descriptor that is free.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  InstallSignalCleanup();
}

}  // namespace tevo
