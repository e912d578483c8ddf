/*
 * Wraps write() in a loop that ends when the bytes are out or an error stops it, and isatty().
 */
#include "platform/descriptors.h"

#include <unistd.h>

#include <cerrno>

namespace tevo {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write() may take fewer bytes than asked; the rest goes next.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace tevo
