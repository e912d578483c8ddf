// How much memory this process may take: the smaller of the machine's
// physical memory and the process's address-space and data limits.
#pragma once

#include <cstddef>

namespace tevo {

std::size_t AvailableMemory();

}  // namespace tevo
