/*
 * Checks when StdDevice passes bytes on to real file descriptors. Pipes stand in for the streams,
 * and draining one shows exactly what has been written so far. Plain output is held until a flush,
 * a full buffer, error output or a wait for a key sends it out, while terminal output goes at
 * once. Failed writes surface as a RunStop, and waits for a key must return even when there is
 * nobody to press one.
 */
#include "console/std_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/run_stop.h"

namespace tevo {
namespace {

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() {
    // The reading end must not block: Drain reads until read() fails or returns nothing, and with
    // the writing end still open an empty pipe would otherwise hang the test.
    if (::pipe(fds) == 0) ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int Write() const { return fds[1]; }
  std::string Drain() const {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) got.append(buffer, std::size_t(n));
    return got;
  }
};

TEST(StdDevice, PlainOutputWaitsForAFlush) {
  Pipe out, err;
  StdDevice device(out.Write(), err.Write(), -1, false);
  device.Out("Working...");
  device.Out("...");
  EXPECT_EQ(out.Drain(), "");
  device.Flush();
  EXPECT_EQ(out.Drain(), "Working......");
}

TEST(StdDevice, PlainOutputGoesOutWhenTheBufferIsFull) {
  // A file, which never blocks, takes the output.
  char name[] = "/tmp/tevo-device-XXXXXX";
  const int file = ::mkstemp(name);
  ASSERT_GE(file, 0);
  ::unlink(name);
  Pipe err;
  StdDevice device(file, err.Write(), -1, false);
  off_t written = 0;
  int pieces = 0;
  // The size of the buffer is not assumed; the file's length tells when the first write happened.
  // The bound on pieces ends the loop if none ever does.
  while (written == 0 && pieces < 100000) {
    device.Out(std::string(40, 'x'));
    ++pieces;
    written = ::lseek(file, 0, SEEK_END);
  }
  EXPECT_GT(written, 0);
  EXPECT_GT(pieces, 100);  // not one write per piece
  ::close(file);
}

TEST(StdDevice, TerminalOutputGoesOutAtOnce) {
  Pipe out, err;
  StdDevice device(out.Write(), err.Write(), -1, true);
  EXPECT_TRUE(device.IsTerminal());
  device.Out(".");
  EXPECT_EQ(out.Drain(), ".");
}

TEST(StdDevice, ErrorOutputFlushesTheOutputFirst) {
  Pipe both;  // one pipe for both streams shows their order
  StdDevice device(both.Write(), both.Write(), -1, false);
  device.Out("Working...");
  device.Err("\a\nmessage\n");
  EXPECT_EQ(both.Drain(), "Working...\a\nmessage\n");
}

TEST(StdDevice, AWriteToAClosedPipeIsTheRunTimeIoStop) {
  ::signal(SIGPIPE, SIG_IGN);  // as the program runs
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  StdDevice device(fds[1], fds[1], -1, false);
  device.Out("text");
  try {
    device.Flush();
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(), "Run-time error: input/output failure...IO Error # 32");
    EXPECT_EQ(stop.ExitCode(), 1);
  }
  // Must return quietly: the failed flush has dropped its bytes, so there is nothing left to
  // write. Err on the next line has new bytes and fails afresh.
  device.Flush();  // the failed bytes are not tried again
  EXPECT_THROW(device.Err("x"), RunStop);
  ::close(fds[1]);
}

TEST(StdDevice, WithoutTerminalsAKeyWaitReadsNothing) {
  // Keys waiting on a pipe are left alone: nobody at a terminal was asked.
  Pipe out, err, in;
  ASSERT_EQ(::write(in.Write(), "k\n", 2), 2);
  StdDevice device(out.Write(), err.Write(), in.fds[0], false);
  device.Out("Press Any Key To Continue...\n");
  device.ReadKey();
  device.ReadLine();
  EXPECT_EQ(out.Drain(), "Press Any Key To Continue...\n");
  EXPECT_EQ(in.Drain(), "k\n");
}

TEST(StdDevice, KeyWaitsFlushAndReturnAtTheEndOfInput) {
  Pipe out, err, in;
  ::close(in.fds[1]);
  // Keeps ~Pipe from closing the old number a second time, when it might already belong to another
  // descriptor. With the writing end closed, a read on the other end reports the end of input.
  in.fds[1] = -1;
  StdDevice device(out.Write(), err.Write(), in.fds[0], false);
  device.Out("Press Any Key To Continue...\n");
  device.ReadKey();
  EXPECT_EQ(out.Drain(), "Press Any Key To Continue...\n");
  device.Out("pause");
  device.ReadLine();
  EXPECT_EQ(out.Drain(), "pause");
}

}  // namespace
}  // namespace tevo
