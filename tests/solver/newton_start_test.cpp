// The Newton iteration's first matrix, with either set of tables: a case
// already solved at its start is accepted without it, and a matrix with an
// empty row ends the run naming that row's equation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/run_stop.h"
#include "network/large_network.h"
#include "network/reader.h"
#include "network/settings.h"
#include "solver/large_newton.h"
#include "solver/newton.h"
#include "support/memory_device.h"

namespace tevo {
namespace {

// A generator bus reached only through a resistive link: at the flat start
// the row of its P equation has no entry. With genP 0 the start is the
// solution.
std::string ResistiveCase(const std::string& genP) {
  return "NBUS 2 N\r\nNLINK 1\r\nResistive\r\n1 1.0 0\r\nL Swing 0 0\r\nG Gen " + genP +
         " 1.0\r\nLink_1 1 2 0.1 0 0\r\n";
}

template <typename Net>
class NewtonStart : public ::testing::Test {
 protected:
  // The case read as the reader leaves it: the flat start, no Gauss-Seidel.
  void Read(const std::string& text) {
    testing::MemoryDevice device;
    Console console(device);
    InputText in(text);
    ReadNetwork(*net, in, console);
  }
  std::unique_ptr<Net> net = std::make_unique<Net>();
  testing::MemoryDevice device;
  Console console{device};
};

using Tables = ::testing::Types<Network, LargeNetwork>;
TYPED_TEST_SUITE(NewtonStart, Tables);

TYPED_TEST(NewtonStart, ACaseSolvedAtItsStartIsAcceptedAsItIs) {
  this->Read(ResistiveCase("0"));
  EXPECT_EQ(NewtonRaphson(*this->net, this->console, NewtonTol, NewtonMaxIter), 1);
  EXPECT_EQ(this->net->ConvergeNorm, 0.0);
  EXPECT_EQ(this->net->V[2].re, 1.0);
  EXPECT_EQ(this->net->V[2].im, 0.0);
  EXPECT_EQ(this->device.out, "Newton Step 1");
  EXPECT_EQ(this->device.linesRead, 0);
}

TYPED_TEST(NewtonStart, AnEmptyRowStopsTheRunNamingItsEquation) {
  this->Read(ResistiveCase("0.5"));
  try {
    NewtonRaphson(*this->net, this->console, NewtonTol, NewtonMaxIter);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.Message(),
              "Run-time error: division by zero.\n"
              "  the Newton matrix has no entry in the row of the P equation of bus 2 (Gen)");
  }
  // The pause keeps its text and its wait.
  EXPECT_EQ(this->device.out.rfind("Newton Step 1\npause in LUDCMP - singular matrix\n", 0), 0u)
      << this->device.out;
  EXPECT_EQ(this->device.linesRead, 1);
}

}  // namespace
}  // namespace tevo
