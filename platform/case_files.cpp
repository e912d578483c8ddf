#include "platform/case_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/descriptors.h"
#include "platform/signal_cleanup.h"

namespace tevo {

namespace {

constexpr char CtrlZ = '\x1a';
constexpr std::size_t ReadChunk = 1 << 16;
constexpr int NameTries = 100;

bool namedTemporaryOnly = false;

bool SameFile(const struct stat& info, FileIdentity input) {
  return info.st_dev == input.device && info.st_ino == input.inode;
}

// A short name of its own, so that the longest report name still has room:
// ".tevo-" and six letters or digits.
std::string TemporaryName() {
  static unsigned long long counter = 0;
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                         (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
  static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name = ".tevo-";
  for (int i = 0; i < 6; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    name.push_back(Digits[(x >> 33) % 62]);
  }
  return name;
}

// The rename over an entry of a sticky folder is allowed only to the owner
// of the entry or of the folder (and to the superuser).
bool RenameRefused(int folderFd, const struct stat& entry) {
  struct stat folder {};
  if (::fstat(folderFd, &folder) != 0) return false;
  const uid_t me = ::geteuid();
  return (folder.st_mode & S_ISVTX) != 0 && me != 0 && me != folder.st_uid && me != entry.st_uid;
}

// Gives bytes, which holds used bytes, a room of exactly `room` bytes: a
// string's own growth could take twice what is asked.
void GrowRoom(std::string& bytes, std::size_t used, std::size_t room) {
  std::string bigger;
  bigger.reserve(room);
  bigger.assign(bytes.data(), used);
  bigger.resize(room);
  bytes.swap(bigger);
}

std::string ProcPath(int fd) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return path;
}

}  // namespace

CaseFolder::~CaseFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int CaseFolder::Open(const std::string& folder) {
  if (fd_ >= 0) ::close(fd_);
  name_ = folder;
  // O_PATH needs only the right to pass through the folder, as a path does.
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd_ < 0 ? errno : 0;
}

InputFile::~InputFile() { Close(); }

int InputFile::Open(const CaseFolder& folder, const std::string& fileName) {
  Close();
  fd_ = ::openat(folder.Fd(), fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return errno;
  // A directory opens for reading but cannot be read as a file.
  struct stat info {};
  int code = 0;
  if (::fstat(fd_, &info) != 0) {
    code = errno;
  } else if (S_ISDIR(info.st_mode)) {
    code = EISDIR;
  }
  if (code != 0) {
    Close();
    return code;
  }
  identity_ = {info.st_dev, info.st_ino};
  return 0;
}

int InputFile::ReadAll(std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  if (fd_ < 0) return EBADF;
  // A regular file is refused from its size before a byte of it is read;
  // its room is then its size and the byte that finds the end.
  std::size_t room = ReadChunk;
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return EFBIG;
    room = static_cast<std::size_t>(info.st_size) + 1;
  }
  // Read straight into the string, on the heap: nothing large on the stack,
  // and a stream never held beyond the limit. Its room doubles up to the
  // limit; one byte more than the limit, read aside, is EFBIG.
  GrowRoom(bytes, 0, std::min(room, maxBytes));
  std::size_t used = 0;
  const auto tooLarge = [&] {
    bytes.clear();
    bytes.shrink_to_fit();
    return EFBIG;
  };
  for (;;) {
    if (used == bytes.size() && used < maxBytes) {
      GrowRoom(bytes, used, std::min(maxBytes, std::max(2 * used, ReadChunk)));
    }
    char beyond = 0;
    const bool full = used == bytes.size();
    char* into = full ? &beyond : bytes.data() + used;
    const ssize_t n = ::read(fd_, into, full ? 1 : std::min(ReadChunk, bytes.size() - used));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      bytes.clear();
      return code;
    }
    const auto got = static_cast<std::size_t>(n);
    if (const void* stop = std::memchr(into, CtrlZ, got)) {
      bytes.resize(used + static_cast<std::size_t>(static_cast<const char*>(stop) - into));
      return 0;
    }
    if (n == 0) {
      bytes.resize(used);
      return 0;
    }
    if (full) return tooLarge();
    used += got;
  }
}

int InputFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

void OutputFile::UseNamedTemporaryOnly(bool named) { namedTemporaryOnly = named; }

OutputFile::~OutputFile() {
  Discard();
  if (folderFd_ >= 0) ::close(folderFd_);
}

int OutputFile::Create(const CaseFolder& folder, const std::string& fileName,
                       const InputFile& input) {
  return Create(folder, fileName, input.Identity());
}

int OutputFile::Create(const CaseFolder& folder, const std::string& fileName, FileIdentity input,
                       Existing existing) {
  Discard();
  existing_ = existing;
  // A descriptor of its own: the cleanup may need the folder after the
  // CaseFolder is gone.
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = ::fcntl(folder.Fd(), F_DUPFD_CLOEXEC, 3);
  if (folderFd_ < 0) return errno;
  fileName_ = fileName;
  path_ = folder.Name() + fileName;
  hadEarlier_ = false;

  struct stat entry {};
  if (::fstatat(folderFd_, fileName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    if (SameFile(entry, input)) return OutputIsTheInput;
    if (existing == Existing::Keep) {
      struct stat target {};
      const bool leadsToInput =
          ::fstatat(folderFd_, fileName.c_str(), &target, 0) == 0 && SameFile(target, input);
      return leadsToInput ? OutputIsTheInput : EEXIST;
    }
    // Opening without truncation changes nothing; a directory gives EISDIR.
    const int probe = ::openat(folderFd_, fileName.c_str(),
                               O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return errno;
    struct stat target {};
    if (::fstat(probe, &target) != 0 || SameFile(target, input)) {
      const int code = SameFile(target, input) ? OutputIsTheInput : errno;
      ::close(probe);
      return code;
    }
    if (S_ISREG(target.st_mode)) {
      hadEarlier_ = true;
      earlierMode_ = target.st_mode & 07777;
      earlierOwner_ = target.st_uid;
      earlierGroup_ = target.st_gid;
    }
    if (RenameRefused(folderFd_, entry)) {
      // The check the rename would meet, made now: the file is written in
      // place instead, as it was before temporary files.
      fd_ = probe;
      kind_ = Kind::InPlace;
      return 0;
    }
    ::close(probe);
  }
  return namedTemporaryOnly ? CreateNamed() : CreateUnnamed();
}

int OutputFile::CreateUnnamed() {
  fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int code = errno;
    // A file system or kernel without unnamed files.
    if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL) return CreateNamed();
    return code;
  }
  // The file gets its name by a link through /proc; without /proc it cannot.
  struct stat file {};
  struct stat viaProc {};
  if (::fstat(fd_, &file) != 0 || ::stat(ProcPath(fd_).c_str(), &viaProc) != 0 ||
      file.st_ino != viaProc.st_ino || file.st_dev != viaProc.st_dev) {
    ::close(fd_);
    fd_ = -1;
    return CreateNamed();
  }
  kind_ = Kind::Unnamed;
  return 0;
}

int OutputFile::CreateNamed() {
  // Created and registered for the signal cleanup with no signal between.
  const SignalsBlocked blocked;
  for (int attempt = 0; attempt < NameTries; ++attempt) {
    std::string name = TemporaryName();
    fd_ = ::openat(folderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      slot_ = RememberTemporaryFile(folderFd_, temporary_.c_str());
      kind_ = Kind::Named;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int OutputFile::SetPermissions() {
  if (hadEarlier_) {
    // Owner and group where allowed (the group alone, else neither).
    if (::fchown(fd_, earlierOwner_, earlierGroup_) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, static_cast<uid_t>(-1), earlierGroup_);
    }
    return ::fchmod(fd_, earlierMode_) == 0 ? 0 : errno;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return ::fchmod(fd_, static_cast<mode_t>(0666 & ~mask)) == 0 ? 0 : errno;
}

// The named temporary file takes its name without replacing an existing
// entry: renameat2 with RENAME_NOREPLACE where the file system has it, else
// a hard link (which fails on an existing name just as atomically) and the
// removal of the temporary name.
int NameWithoutReplacing(int folderFd, const std::string& temporary, const std::string& name) {
  if (::renameat2(folderFd, temporary.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::linkat(folderFd, temporary.c_str(), folderFd, name.c_str(), 0) != 0) return errno;
  ::unlinkat(folderFd, temporary.c_str(), 0);
  return 0;
}

// The file takes its name and replaces the earlier one with no signal
// between: an unnamed file is linked under a temporary name and renamed at
// once; a named one is renamed and forgotten by the cleanup. Where no
// earlier file may be replaced, the unnamed file is linked under its own
// name at once, and the named one renamed only if that name is free.
int OutputFile::PutInPlace() {
  const SignalsBlocked blocked;
  const bool keep = existing_ == Existing::Keep;
  if (kind_ == Kind::Named) {
    if (keep) {
      if (const int code = NameWithoutReplacing(folderFd_, temporary_, fileName_); code != 0) {
        return code;
      }
    } else if (::renameat(folderFd_, temporary_.c_str(), folderFd_, fileName_.c_str()) != 0) {
      return errno;
    }
    ForgetTemporaryFile(slot_);
    slot_ = -1;
    temporary_.clear();
    return 0;
  }
  const std::string proc = ProcPath(fd_);
  if (keep) {
    return ::linkat(AT_FDCWD, proc.c_str(), folderFd_, fileName_.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
  }
  for (int attempt = 0; attempt < NameTries; ++attempt) {
    const std::string name = TemporaryName();
    if (::linkat(AT_FDCWD, proc.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (::renameat(folderFd_, name.c_str(), folderFd_, fileName_.c_str()) != 0) {
      const int code = errno;
      ::unlinkat(folderFd_, name.c_str(), 0);
      return code;
    }
    return 0;
  }
  return EEXIST;
}

int OutputFile::Commit(std::string_view text) {
  const int code = Fill(text);
  return code != 0 ? code : Place();
}

int OutputFile::Fill(std::string_view text) {
  if (kind_ == Kind::None || filled_) return EBADF;
  int code = 0;
  if (kind_ == Kind::InPlace && ::ftruncate(fd_, 0) != 0) code = errno;
  if (code == 0) code = WriteAll(fd_, text);
  if (code == 0 && ::fsync(fd_) != 0 && errno != EINVAL) code = errno;
  if (code == 0 && kind_ != Kind::InPlace) code = SetPermissions();
  // A named file is closed before its rename, an unnamed one after its link.
  if (code == 0 && kind_ != Kind::Unnamed) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) code = errno;
  }
  if (code != 0) {
    Discard();
    return code;
  }
  filled_ = true;
  return 0;
}

int OutputFile::Place() {
  if (!filled_) return EBADF;
  filled_ = false;
  const int code = kind_ != Kind::InPlace ? PutInPlace() : 0;
  if (code != 0) {
    Discard();
    return code;
  }
  if (fd_ >= 0) ::close(fd_);  // after fsync, a close has nothing left to fail on
  fd_ = -1;
  kind_ = Kind::None;
  return 0;
}

void OutputFile::Discard() {
  filled_ = false;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    const SignalsBlocked blocked;
    ::unlinkat(folderFd_, temporary_.c_str(), 0);
    ForgetTemporaryFile(slot_);
    slot_ = -1;
    temporary_.clear();
  }
  kind_ = Kind::None;
}

}  // namespace tevo
