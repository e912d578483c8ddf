// StdDevice: the console device of the real program, over the standard
// descriptors. Standard output is buffered and flushed at key waits, before
// error messages, when the buffer fills and when asked; on a terminal every
// piece is written at once so progress marks show as they come. Standard
// error is never buffered. A failed write is the run-time I/O stop. A key
// wait reads only when someone can see its prompt and answer it: standard
// input and standard output both terminals.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace tevo {

class StdDevice : public ConsoleDevice {
 public:
  // The terminal back end is chosen when standard output is a terminal.
  StdDevice();
  StdDevice(int outFd, int errFd, int inFd, bool terminal);

  bool IsTerminal() const override { return terminal_; }
  void Out(std::string_view bytes) override;
  void Err(std::string_view bytes) override;
  void Flush() override;
  void ReadKey() override;
  void ReadLine() override;

 private:
  int outFd_;
  int errFd_;
  int inFd_;
  bool terminal_;
  bool answerable_;  // a key wait reads a key
  std::string pending_;
};

}  // namespace tevo
