// Writing to an open descriptor and asking whether it is a terminal: the
// system calls the console device and the report file share.
#pragma once

#include <string_view>

namespace tevo {

// Writes all of bytes to fd, retrying after signals; returns 0 or the errno.
int WriteAll(int fd, std::string_view bytes);

// True when fd is open on a terminal.
bool IsTerminal(int fd);

}  // namespace tevo
