// ReadCase: runs ReadNetwork on a text held in memory, with a memory console,
// and keeps the tables, the console output and the stop (if the run stopped).
// The sample's text comes with it (support/fixtures.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/run_stop.h"
#include "network/reader.h"
#include "support/fixtures.h"
#include "support/memory_device.h"

namespace tevo::testing {

struct ReadOutcome {
  explicit ReadOutcome(bool terminal) : device(terminal) {}

  std::unique_ptr<Network> net = std::make_unique<Network>();
  MemoryDevice device;
  std::optional<RunStop> stop;

  bool Stopped() const { return stop.has_value(); }
  // What the user sees of a stop: the console's error output, then the
  // stop's own message in the form the driver shows it.
  std::string Shown() const {
    std::string shown = device.err;
    if (stop && !stop->Message().empty()) shown += "\a\n" + stop->Message() + "\n";
    return shown;
  }
};

inline std::unique_ptr<ReadOutcome> ReadCase(const std::string& text, bool terminal = false) {
  auto outcome = std::make_unique<ReadOutcome>(terminal);
  Console console(outcome->device);
  InputText in(text);
  try {
    ReadNetwork(*outcome->net, in, console);
  } catch (const RunStop& stop) {
    outcome->stop = stop;
  }
  return outcome;
}

}  // namespace tevo::testing
