// ReadCase: runs ReadNetwork on a text held in memory, with a memory console,
// and keeps the tables, the console output and the stop (if the run stopped).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/run_stop.h"
#include "network/reader.h"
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

// The sample case of the usage screen, with CR LF line ends.
inline std::string SampleText() {
  return "NBUS           6 N\r\n"
         "NLINK         11\r\n"
         "Sample\r\n"
         "1            1.05   0\r\n"
         "L Bus_1          1.0793   0.12628  (redundant for swing bus   )\r\n"
         "G Bus_2          0.5   1.0528      (MW and voltage for gen bus)\r\n"
         "G Bus_3          0.6   1.0733\r\n"
         "L Bus_4         -0.7    -0.7       (MW and MVAR for load bus  )\r\n"
         "L Bus_5         -0.7    -0.7\r\n"
         "L Bus_6         -0.7    -0.7\r\n"
         "Link_1             1       2     0.1     0.2    0.02\r\n"
         "Link_2             1       4    0.05     0.2    0.02\r\n"
         "Link_3             1       5    0.08     0.3    0.03\r\n"
         "Link_4             2       3    0.05    0.25    0.03\r\n"
         "Link_5             2       4    0.05     0.1    0.01\r\n"
         "Link_6             2       5     0.1     0.3    0.02\r\n"
         "Link_7             2       6    0.07     0.2   0.025\r\n"
         "Link_8             3       5    0.12    0.26   0.025\r\n"
         "Link_9             3       6    0.02     0.1    0.01\r\n"
         "Link_10            4       5     0.2     0.4    0.04\r\n"
         "Link_11            5       6     0.1     0.3    0.03\r\n";
}

}  // namespace tevo::testing
