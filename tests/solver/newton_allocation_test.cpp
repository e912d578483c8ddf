// The Newton iteration allocates its tables before its first step: a solve
// of many steps takes no more allocations than one stopped after the first
// (both engines; the sparse LU's own factors are KLU's, outside this count).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "network/reader.h"
#include "network/settings.h"
#include "solver/gauss_seidel.h"
#include "solver/large_gauss_seidel.h"
#include "solver/large_newton.h"
#include "solver/newton.h"
#include "support/fixtures.h"
#include "support/meshed_network.h"
#include "support/null_device.h"
#include "support/run_tevo.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tevo {
namespace {

// The allocations of NewtonRaphson from the Gauss-Seidel start of text,
// stopped after maxIter steps; steps receives the steps made.
template <typename Net>
long NewtonAllocations(Net& net, const std::string& text, int maxIter, int& steps) {
  testing::NullDevice device;  // keeps nothing: only the solver's allocations count
  Console console(device);
  InputText in(text);
  ReadNetwork(net, in, console);
  GaussSeidelStart(net, console, GaussSeidelTol, GaussSeidelMaxIter);
  const long before = allocations.load();
  steps = NewtonRaphson(net, console, NewtonTol, maxIter);
  return allocations.load() - before;
}

TEST(NewtonIteration, StepsAllocateNothing) {
  const std::string large = testing::GenerateMeshedCase(400, 3).text;
  int oneStep = 0;
  int allSteps = 0;
  LargeNetwork first;
  LargeNetwork whole;
  const long once = NewtonAllocations(first, large, 1, oneStep);
  EXPECT_EQ(NewtonAllocations(whole, large, NewtonMaxIter, allSteps), once);
  EXPECT_EQ(oneStep, 1);
  EXPECT_GE(allSteps, 3);

  const std::string fixed = testing::ReadFile(testing::ReferenceInput("SYNTH50M"));
  auto dense = std::make_unique<Network>();
  auto denseWhole = std::make_unique<Network>();
  const long denseOnce = NewtonAllocations(*dense, fixed, 1, oneStep);
  EXPECT_EQ(NewtonAllocations(*denseWhole, fixed, NewtonMaxIter, allSteps), denseOnce);
  EXPECT_GE(allSteps, 3);
}

}  // namespace
}  // namespace tevo
