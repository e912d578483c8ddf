/*
 * Starts from the largest size_t and only lowers it, so a query that fails leaves the bound as it
 * was.
 */
#include "platform/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace tevo {

std::size_t AvailableMemory() {
  std::size_t limit = std::numeric_limits<std::size_t>::max();
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    limit = static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
  }
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit r{};
    // The soft limit counts: 2 GiB of address space on a 16 GiB machine gives 2 GiB.
    if (getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY) {
      limit = std::min(limit, static_cast<std::size_t>(r.rlim_cur));
    }
  }
  return limit;
}

}  // namespace tevo
