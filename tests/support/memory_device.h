// MemoryDevice: a console device for tests that records what the program
// writes to standard output and standard error and counts the key waits.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace tevo::testing {

class MemoryDevice : public ConsoleDevice {
 public:
  explicit MemoryDevice(bool terminal = false) : terminal_(terminal) {}
  bool IsTerminal() const override { return terminal_; }
  void Out(std::string_view bytes) override { out.append(bytes); }
  void Err(std::string_view bytes) override { err.append(bytes); }
  void Flush() override { ++flushes; }
  void ReadKey() override {
    ++keysRead;
    out.append(keyMark);
  }
  void ReadLine() override {
    ++linesRead;
    out.append(lineMark);
  }

  std::string out;
  std::string err;
  int keysRead = 0;
  int linesRead = 0;
  int flushes = 0;
  // Appended to `out` at each wait, so tests can see where the waits fell.
  std::string keyMark;
  std::string lineMark;

 private:
  bool terminal_;
};

}  // namespace tevo::testing
