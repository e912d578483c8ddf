// RunStop: the one exception by which any stage ends a run early. The driver
// catches it in main(), writes its message (if it still has one), closes the
// files, removes the temporary report, restores the terminal and exits with
// its code. Routines throw it instead of calling exit() so that every routine
// can be tested in-process.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace tevo {

// Exit codes of the program's own exits.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNotConverged = 3;  // the report was written, with its warning

class RunStop : public std::runtime_error {
 public:
  // message: the worded text still to be shown (bell, line end, text, line
  // end on standard error); empty when the message has already been shown.
  explicit RunStop(std::string message, int exitCode = ExitFailure)
      : std::runtime_error(message), message_(std::move(message)), exitCode_(exitCode) {}

  const std::string& Message() const { return message_; }
  int ExitCode() const { return exitCode_; }

 private:
  std::string message_;
  int exitCode_;
};

// The arithmetic stop: a divisor that is exactly zero. Numerical routines call
// it instead of producing an infinity or a NaN.
inline constexpr const char* DivisionByZeroText = "Run-time error: division by zero.";
[[noreturn]] inline void DivisionByZeroStop() { throw RunStop(DivisionByZeroText); }

// The run-time I/O stop: a console write, or another operation that has no
// worded message of its own, failed with the operating system's code.
[[noreturn]] inline void IoErrorStop(int code) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%3d", code);
  throw RunStop(std::string("Run-time error: input/output failure...IO Error #") + digits);
}

}  // namespace tevo
