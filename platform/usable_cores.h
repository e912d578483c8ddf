// The cores this process may run on (its CPU affinity), the default number
// of threads of work that can be spread.
#pragma once

namespace tevo {

// At least 1.
int UsableCores();

// The most threads a study is asked for: more would be a slip of the keyboard.
constexpr int MaxJobs = 1024;

}  // namespace tevo
