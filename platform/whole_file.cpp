#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace tevo {

int ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                  FileIdentity& identity) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  int code = 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    code = errno;
  } else if (S_ISDIR(info.st_mode)) {
    code = EISDIR;
  } else if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    code = EFBIG;  // refused before a byte of it is held in memory
  } else {
    identity = {info.st_dev, info.st_ino};
  }
  // Read in pieces on the heap, so that a device without end (/dev/zero)
  // stops at the cap instead of taking all memory.
  std::vector<char> chunk(code == 0 ? std::size_t{1} << 16 : 0);
  while (code == 0) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n > 0) {
      if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
        code = EFBIG;
      } else {
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
      }
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      code = errno;
    }
  }
  ::close(fd);
  if (code != 0) bytes.clear();
  return code;
}

}  // namespace tevo
