#include "platform/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/memory_limit.h"

namespace tevo {

namespace {

// A run of a few thousand buses touches some 5 to 30 MiB: the text it reads,
// its tables, the Newton system and the texts it writes. With 4 KiB pages
// each of those first touches is a page fault, some 3 us each on a virtual
// machine, a sixth of a whole run; in 2 MiB pages they are a handful.
constexpr std::size_t HeapRoom = std::size_t{32} << 20;
constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;
// Under a tight memory or address-space limit the room would take what the
// run needs elsewhere: the heap is left as it is.
constexpr std::size_t RoomyMemory = std::size_t{1} << 30;
// glibc's own pad, restored once the room is taken.
constexpr int DefaultTopPad = 128 << 10;

}  // namespace

void UseLargeHeapPages() {
  if (AvailableMemory() < RoomyMemory) return;
  // Blocks of up to 64 MiB come from the heap, not from mappings of their
  // own that are returned (and touched anew) each time; freed memory stays.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  ::mallopt(M_TOP_PAD, static_cast<int>(HeapRoom));

  // One allocation larger than the heap's free top makes malloc extend the
  // break by the pad now; the room between is then marked for huge pages.
  // Where malloc does not use the break (a sanitizer's allocator) the break
  // does not move and nothing is marked.
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  void* probe = std::malloc(std::size_t{1} << 20);
  asm volatile("" : : "r"(probe) : "memory");  // kept: the compiler may drop an unused pair
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  std::free(probe);
  ::mallopt(M_TOP_PAD, DefaultTopPad);
  const std::uintptr_t first = (before + LargePage - 1) & ~(LargePage - 1);
  const std::uintptr_t last = after & ~(LargePage - 1);
  if (before == static_cast<std::uintptr_t>(-1) || last <= first) return;
  // Advice only: a kernel without transparent huge pages refuses it, and the
  // heap keeps its small pages.
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace tevo
