/*
 * Checks how the program waits for one key or one line, on pipes and on pseudo-terminals.
 * KeyComplete decides whether the bytes so far make up a whole key. On a pipe ReadOneKey takes a
 * single byte, while on a terminal it takes all bytes of a key with line mode and echo turned off
 * for the wait. The earlier terminal mode must be back afterwards, also when a signal ends the
 * process, for which InstallSignalCleanup has to run before the wait.
 */
#include "platform/key_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/signal_cleanup.h"

namespace tevo {
namespace {

TEST(KeyComplete, TellsWhenTheBytesOfOneKeyAreAllThere) {
  // In UTF-8 the first byte tells the length: 2 bytes from c3, 3 from e2, 4 from f0. An escape
  // sequence goes on until its final byte, such as a letter or "~". A second "[" would count as
  // such a final byte, but the Linux console's function keys send one more after it.
  const struct {
    const char* bytes;
    bool complete;
  } cases[] = {
      {"a", true},
      {"\r", true},
      {"\x1b", false},          // a lone Escape waits for more (or a timeout)
      {"\x1bx", true},          // Alt+x
      {"\x1b[", false},
      {"\x1b[A", true},         // cursor up
      {"\x1b[1;5", false},
      {"\x1b[1;5C", true},      // Ctrl+right
      {"\x1b[15~", true},       // F5
      {"\x1b[[", false},
      {"\x1b[[A", true},        // F1 of the Linux console
      {"\x1bO", false},
      {"\x1bOP", true},         // F1
      {"\xc3", false},
      {"\xc3\xa9", true},       // é
      {"\xe2\x82", false},
      {"\xe2\x82\xac", true},   // €
      {"\xf0\x9f\x98", false},
      {"\xf0\x9f\x98\x80", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyComplete(c.bytes), c.complete) << ::testing::PrintToString(std::string(c.bytes));
  }
  EXPECT_FALSE(KeyComplete(""));
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  void Send(const std::string& s) const { ASSERT_EQ(::write(write, s.data(), s.size()), ssize_t(s.size())); }
  // The reader sees the end of input only once the write end is closed. The -1 keeps the
  // destructor from closing the same number again, which may by then belong to another file.
  void CloseWrite() {
    ::close(write);
    write = -1;
  }
  // Reads until the end of input, so CloseWrite must come first or this would block.
  std::string Rest() const {
    std::string rest;
    char c;
    while (::read(read, &c, 1) == 1) rest += c;
    return rest;
  }
};

TEST(PlainKeys, AKeyIsOneByteAndTheEndOfInputDoesNotWait) {
  Pipe input;
  input.Send("\x1b[Ab\nrest");
  input.CloseWrite();
  ReadOneKey(input.read);  // not a terminal: one byte
  ReadOneKey(input.read);
  // The two calls took the Escape and the "[", so the cursor key was not treated as one key.
  EXPECT_EQ(input.Rest(), "Ab\nrest");
  ReadOneKey(input.read);  // at the end: returns at once
  ReadOneLine(input.read);
}

TEST(PlainKeys, ALineWaitReadsThroughTheLineFeedOrToTheEnd) {
  Pipe input;
  input.Send("typed text\nnext");
  input.CloseWrite();
  ReadOneLine(input.read);
  ReadOneLine(input.read);  // no line feed before the end
  EXPECT_EQ(input.Rest(), "");
}

// A pseudo-terminal stands in for the keyboard.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { ::openpty(&master, &slave, nullptr, nullptr, nullptr); }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  termios Mode() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  void Type(const std::string& s) const { ASSERT_EQ(::write(master, s.data(), s.size()), ssize_t(s.size())); }
};

// Both flags count: ICANON hands input over by whole lines, and ECHO shows what is typed.
bool Cooked(const termios& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

TEST(TerminalKeys, AMultiByteKeyCountsAsOneAndTheModeIsRestored) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  ASSERT_TRUE(Cooked(pty.Mode()));
  // Everything is typed ahead, so the change of mode within ReadOneKey must not throw away waiting
  // input.
  pty.Type("\x1b[A\xc3\xa9q");  // cursor up, é, q: no Enter needed
  ReadOneKey(pty.slave);
  EXPECT_TRUE(Cooked(pty.Mode()));
  ReadOneKey(pty.slave);
  // Only "q" is left; raw reading shows it without a line end.
  termios raw = pty.Mode();
  raw.c_lflag &= static_cast<tcflag_t>(~ICANON);
  // With VMIN 0 and VTIME 1 the read returns after a tenth of a second at most, even if nothing is
  // there, so a lost "q" fails the test and does not hang it.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 1;
  ::tcsetattr(pty.slave, TCSANOW, &raw);
  char rest[8];
  EXPECT_EQ(::read(pty.slave, rest, sizeof rest), 1);
  EXPECT_EQ(rest[0], 'q');
}

TEST(TerminalKeys, TheKeyIsNotEchoed) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  // ReadOneKey blocks this thread, so another one has to type. A key typed before echo is off
  // would be echoed by the terminal itself.
  std::thread typist([&] {
    // Typed once the wait has turned echo off.
    while (Cooked(pty.Mode())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pty.Type("k");
  });
  ReadOneKey(pty.slave);
  typist.join();
  ::fcntl(pty.master, F_SETFL, O_NONBLOCK);
  char echoed[8];
  // Echoed bytes would arrive at the master side. It no longer blocks, so with nothing there the
  // read gives -1.
  EXPECT_LE(::read(pty.master, echoed, sizeof echoed), 0);
}

TEST(TerminalKeys, CtrlCDuringTheWaitRestoresTheTerminal) {
  Pty pty;
  ASSERT_GE(pty.master, 0);
  // The signal is to end a whole process, so the wait runs in a child. The mode belongs to the
  // terminal and outlives the child, which lets the parent look at it afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallSignalCleanup();
    ReadOneKey(pty.slave);
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Cooked(pty.Mode()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(Cooked(pty.Mode())) << "the wait never set the raw mode";
  ::kill(child, SIGINT);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child must die of SIGINT itself and not exit with a code, so that its parent can tell it
  // was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_TRUE(Cooked(pty.Mode()));
}

}  // namespace
}  // namespace tevo
