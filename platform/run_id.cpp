/*
 * Makes an id of 16 lower-case hex digits from 64 bits, taken from the kernel's random source or,
 * failing that, mixed from clock and process number.
 */
#include "platform/run_id.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace tevo {

std::string NewRunId() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // No random source yet (early at boot): the clock and the process, mixed.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = (static_cast<std::uint64_t>(now.tv_sec) * 1000000007u) ^
           static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
    bits = (bits ^ (bits >> 31)) * 0xBF58476D1CE4E5B9ull;
    bits ^= bits >> 29;
  }
  static constexpr char Hex[] = "0123456789abcdef";
  std::string id(16, '0');
  // Filled from the right, lowest four bits first, so leading zeros stay: 0x2f gives fourteen
  // zeros and "2f".
  for (int i = 15; i >= 0; --i, bits >>= 4) id[static_cast<std::size_t>(i)] = Hex[bits & 0xF];
  return id;
}

}  // namespace tevo
