#include "platform/key_reader.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/signal_cleanup.h"

namespace tevo {

namespace {

constexpr unsigned char Escape = 0x1b;
// How long the rest of a key may lag behind its first byte.
constexpr int KeyTailMilliseconds = 50;

// One byte; false at the end of input or on a read error.
bool ReadByte(int fd, unsigned char& byte) {
  for (;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool ByteWaiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, KeyTailMilliseconds);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & POLLIN) != 0;
  }
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Restores the terminal mode when the wait ends, whichever way it ends.
class RawMode {
 public:
  RawMode(int fd, const termios& saved) : fd_(fd), saved_(saved) {
    termios raw = saved_;
    // Ctrl-C still interrupts (ISIG stays), and the signal cleanup puts the
    // saved mode back; after Ctrl-Z and fg it sets the raw mode again.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    RememberTerminalMode(fd_, saved_, raw);
    ::tcsetattr(fd_, TCSANOW, &raw);
  }
  ~RawMode() {
    ::tcsetattr(fd_, TCSANOW, &saved_);
    ForgetTerminalMode();
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  termios saved_;
};

}  // namespace

bool KeyComplete(std::string_view bytes) {
  if (bytes.empty()) return false;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at(0) == Escape) {
    if (bytes.size() == 1) return false;
    if (at(1) == 'O') return bytes.size() >= 3;
    if (at(1) != '[') return true;
    if (bytes.size() == 2) return false;
    // The Linux console's function keys: ESC [ [ and one letter.
    if (at(2) == '[') return bytes.size() >= 4;
    const unsigned char last = at(bytes.size() - 1);
    return last >= 0x40 && last <= 0x7E;
  }
  return bytes.size() >= Utf8Length(at(0));
}

void ReadOneKey(int fd) {
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    unsigned char byte;
    ReadByte(fd, byte);
    return;
  }
  RawMode raw(fd, saved);
  std::string key;
  unsigned char byte;
  if (!ReadByte(fd, byte)) return;
  key.push_back(static_cast<char>(byte));
  // A lone Escape, or a sequence cut short, ends when no more bytes follow.
  while (!KeyComplete(key) && ByteWaiting(fd) && ReadByte(fd, byte)) {
    key.push_back(static_cast<char>(byte));
  }
}

void ReadOneLine(int fd) {
  unsigned char byte;
  while (ReadByte(fd, byte)) {
    if (byte == '\n') return;
  }
}

}  // namespace tevo
