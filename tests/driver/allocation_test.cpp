// A start-up whose matrices cannot be allocated ends with a worded message,
// before the argument is looked at. Allocations of the size of a matrix fail
// here while the test asks for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "console/run_stop.h"
#include "driver/driver.h"
#include "network/network.h"
#include "support/memory_device.h"

namespace {

bool failLargeAllocations = false;
constexpr std::size_t SmallestMatrix = sizeof(tevo::Complex) * tevo::MaxBus * tevo::MaxBus;

void* Allocate(std::size_t size) {
  if (failLargeAllocations && size >= SmallestMatrix) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tevo {
namespace {

TEST(Allocation, AFailedMatrixAllocationIsAWordedStopWithExitCode1) {
  testing::MemoryDevice device;
  Console console(device);
  OutputFile report;
  failLargeAllocations = true;
  try {
    RunProgram({}, console, report, ReadSystemDateTime);
    failLargeAllocations = false;
    ADD_FAILURE() << "the run went on";
  } catch (const RunStop& stop) {
    failLargeAllocations = false;
    EXPECT_EQ(stop.Message(), "Fatal Error: Not enough memory for the network matrices.");
    EXPECT_EQ(stop.ExitCode(), ExitFailure);
  }
  EXPECT_EQ(device.out.find("Usage"), std::string::npos);  // step 2 comes before step 4
}

TEST(Allocation, TheMatricesAreAllocatedWhenMemoryIsThere) {
  const auto net = AllocateNetwork();
  ASSERT_NE(net, nullptr);
  net->Jacobian(MaxEq, MaxEq) = 1.0;
  net->Ybus(MaxBus, MaxBus) = Complex{1.0, 2.0};
  EXPECT_EQ(net->Jacobian(MaxEq, MaxEq), 1.0);
}

}  // namespace
}  // namespace tevo
