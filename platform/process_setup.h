// Start-up of the process, before anything is opened or written.
#pragma once

namespace tevo {

// Reopens on /dev/null any of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens can take their place; ignores SIGPIPE and
// SIGXFSZ, so a closed pipe or a file size limit fails the write with its
// errno instead of killing the program; installs the signal cleanup; and
// holds back a little memory for the stop when memory runs out.
void PrepareProcess();

}  // namespace tevo
