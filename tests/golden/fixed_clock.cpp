// The clock and the run id of tevo_fixed_clock, the golden runs' twin of
// tevo: these definitions are linked ahead of the program library, so the
// library's own (which read the system clock and its random source) are
// never taken from the archive, and every report heading shows the same date
// and time and every result file the same run stamp.
#include "platform/clock.h"
#include "platform/run_id.h"

namespace tevo {

DateTime ReadSystemDateTime() { return DateTime{1994, 3, 7, 9, 5, 2}; }

std::string NewRunId() { return "0123456789abcdef"; }

}  // namespace tevo
