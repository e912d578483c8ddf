// How the program's heap takes its memory from the kernel: in large pages
// where the kernel offers them, and kept once taken.
#pragma once

namespace tevo {

// Grows the heap once by room for a large case's working set, asks the kernel
// for transparent huge pages over that room, and keeps freed memory in the
// heap. Output is unchanged; only the cost of first touching memory falls.
// Allocates; call once at start-up, before the run's own allocations.
void UseLargeHeapPages();

}  // namespace tevo
