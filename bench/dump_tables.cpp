// Prints every table that a solve leaves behind, in hexadecimal floating
// point, so that two builds can be compared bit for bit:
//   tevo_dump FILE.PRN...
// A run that stops prints its message instead of the tables after the stop.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_cases.h"
#include "console/run_stop.h"
#include "solver/newton.h"
#include "solver/newton_system.h"

namespace tevo::bench {

namespace {

void Real(const char* name, int i, double x) { std::printf("%s[%d] %a\n", name, i, x); }
void Pair(const char* name, int i, Complex c) { std::printf("%s[%d] %a %a\n", name, i, c.re, c.im); }

void DumpState(const char* stage, const Network& net) {
  std::printf("== %s NewtonIter %d ConvergeNorm %a RandomState %u\n", stage, net.NewtonIter,
              net.ConvergeNorm, net.RandomState);
  Pair("Losses", 0, net.Losses);
  for (int k = 1; k <= net.NBus; ++k) {
    Pair("V", k, net.V[k]);
    Real("Vmag", k, net.Vmag[k]);
    Real("Vang", k, net.Vang[k]);
    Real("Pcalc", k, net.Pcalc[k]);
    Real("Qcalc", k, net.Qcalc[k]);
    Pair("Ibus", k, net.Ibus[k]);
    Pair("Sspec", k, net.Sspec[k]);
  }
  for (int l = 1; l <= net.NLink; ++l) {
    Pair("Sij", l, net.LinkFlow[l].Sij);
    Pair("Sji", l, net.LinkFlow[l].Sji);
  }
}

// The scratch table a solve leaves behind: the last factors.
void DumpScratch(const Network& net) {
  const int eq = NumEquations(net);
  for (int i = 1; i <= eq; ++i) {
    for (int j = 1; j <= eq; ++j) std::printf("J[%d,%d] %a\n", i, j, net.Jacobian(i, j));
  }
}

void DumpCase(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Named by the file alone, so that recordings made in different folders
  // compare equal.
  const BenchCase c{std::filesystem::path(path).stem().string(), text.str()};
  NullDevice device;
  Console console(device);
  auto net = std::make_unique<Network>();
  std::printf("### %s\n", path.c_str());
  const char* stage = "read";
  try {
    ReadCase(*net, c, console);
    stage = "gauss-seidel";
    GaussSeidel(*net, console);
    DumpState(stage, *net);
    stage = "newton";
    Newton(*net, console);
    DumpState(stage, *net);
    DumpScratch(*net);
    std::printf("== report\n%s", FormatReport(*net, c, console).c_str());
  } catch (const RunStop& stop) {
    std::printf("== stop in %s: %s (exit %d)\n", stage, stop.Message().c_str(), stop.ExitCode());
  }
}

}  // namespace

}  // namespace tevo::bench

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) tevo::bench::DumpCase(argv[i]);
  return 0;
}
