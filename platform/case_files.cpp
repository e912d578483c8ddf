#include "platform/case_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/case_names.h"
#include "platform/descriptors.h"
#include "platform/signal_cleanup.h"

namespace tevo {

InputFile::~InputFile() { Close(); }

int InputFile::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return errno;
  // A directory opens for reading but cannot be read as a file.
  struct stat info {};
  int code = 0;
  if (::fstat(fd_, &info) != 0) {
    code = errno;
  } else if (S_ISDIR(info.st_mode)) {
    code = EISDIR;
  }
  if (code != 0) Close();
  return code;
}

int InputFile::ReadAll(std::string& bytes) {
  bytes.clear();
  if (fd_ < 0) return EBADF;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return 0;
    } else if (errno != EINTR) {
      bytes.clear();
      return errno;
    }
  }
}

int InputFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

ReportFile::~ReportFile() { Discard(); }

int ReportFile::Create(const std::string& path) {
  Discard();
  path_ = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    // Opening without truncation changes nothing; a directory gives EISDIR.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return errno;
    ::close(probe);
  }
  const std::string dir = DirectoryPart(path);
  std::string name = dir + "." + path.substr(dir.size()) + ".XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return errno;
  temporary_ = pattern.data();
  RememberTemporaryFile(temporary_.c_str());
  return 0;
}

int ReportFile::Commit(std::string_view text) {
  if (fd_ < 0) return EBADF;
  if (const int code = WriteAll(fd_, text); code != 0) return Fail(code);
  if (::fsync(fd_) != 0 && errno != EINVAL) return Fail(errno);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd_, static_cast<mode_t>(0666 & ~mask)) != 0) return Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail(errno);
  ForgetTemporaryFile();
  temporary_.clear();
  return 0;
}

int ReportFile::Fail(int code) {
  Discard();
  return code;
}

void ReportFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    ForgetTemporaryFile();
    temporary_.clear();
  }
}

}  // namespace tevo
