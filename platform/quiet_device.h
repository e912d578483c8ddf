// QuietDevice: a console device for a run that writes nothing on standard
// output. It drops the screen's bytes and the key waits, and passes standard
// error through to the device it wraps.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace tevo {

class QuietDevice : public ConsoleDevice {
 public:
  explicit QuietDevice(ConsoleDevice& errors) : errors_(errors) {}
  bool IsTerminal() const override { return false; }
  void Out(std::string_view) override {}
  void Err(std::string_view bytes) override { errors_.Err(bytes); }
  void Flush() override { errors_.Flush(); }
  void ReadKey() override {}
  void ReadLine() override {}

 private:
  ConsoleDevice& errors_;
};

}  // namespace tevo
