// The clock of tevo_fixed_clock, the golden runs' twin of tevo: this
// definition is linked ahead of the program library, so the library's own
// (which reads the system clock) is never taken from the archive, and every
// report heading shows the same date and time.
#include "platform/clock.h"

namespace tevo {

DateTime ReadSystemDateTime() { return DateTime{1994, 3, 7, 9, 5, 2}; }

}  // namespace tevo
