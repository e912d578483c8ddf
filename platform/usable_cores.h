// The cores this process may run on (its CPU affinity), the default number
// of threads of work that can be spread.
#pragma once

namespace tevo {

// At least 1.
int UsableCores();

}  // namespace tevo
