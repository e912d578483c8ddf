#include "platform/whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/case_names.h"
#include "platform/signal_cleanup.h"
#include "platform/descriptors.h"

namespace tevo {

int ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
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

namespace {

// Gives the finished temporary file the name path without replacing an
// existing entry: renameat2 with RENAME_NOREPLACE where the file system has
// it, else a hard link (which fails on an existing name just as atomically)
// and the removal of the temporary name.
int NameWithoutReplacing(const std::string& temporary, const std::string& path) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
  ::unlink(temporary.c_str());
  return 0;
}

}  // namespace

int WriteNewFile(const std::string& path, std::string_view text, bool replace) {
  const std::string dir = DirectoryPart(path);
  const std::string name = dir + "." + path.substr(dir.size()) + ".XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  int fd = -1;
  int slot = -1;
  {
    const SignalsBlocked blocked;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    slot = RememberTemporaryFile(AT_FDCWD, pattern.data());
  }
  const std::string temporary = pattern.data();

  int code = WriteAll(fd, text);
  if (code == 0 && ::fsync(fd) != 0 && errno != EINVAL) code = errno;
  if (code == 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, static_cast<mode_t>(0666 & ~mask)) != 0) code = errno;
  }
  if (::close(fd) != 0 && code == 0) code = errno;
  const SignalsBlocked blocked;
  if (code == 0) {
    if (replace) {
      if (::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    } else {
      code = NameWithoutReplacing(temporary, path);
    }
  }
  if (code != 0) ::unlink(temporary.c_str());
  ForgetTemporaryFile(slot);
  return code;
}

}  // namespace tevo
