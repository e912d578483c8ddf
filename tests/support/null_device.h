// A console device that discards what it is given, keeps nothing and never
// waits: for runs whose screen nobody reads (benchmarks, allocation counts).
#pragma once

#include <string_view>

#include "platform/console.h"

namespace tevo::testing {

class NullDevice : public ConsoleDevice {
 public:
  bool IsTerminal() const override { return false; }
  void Out(std::string_view) override {}
  void Err(std::string_view) override {}
  void Flush() override {}
  void ReadKey() override {}
  void ReadLine() override {}
};

}  // namespace tevo::testing
