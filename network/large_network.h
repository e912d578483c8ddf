// LargeNetwork: the tables of a case of any size, for the sparse engine. The
// same tables as Network under the same names, but sized from the file's
// counts when the reader has checked them, and an admittance matrix that
// holds only its nonzero entries. Tables are indexed from 1 like Network's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network/complex.h"
#include "network/network.h"
#include "network/sparse_admittance.h"

namespace tevo {

template <typename T>
using SizedTable = std::vector<T>;

struct LargeNetwork {
  LargeNetwork() = default;
  LargeNetwork(const LargeNetwork&) = delete;
  LargeNetwork& operator=(const LargeNetwork&) = delete;

  // The bytes the tables of nBus buses and nLink links take (the solver's
  // work arrays are of the same order), for the check before allocating.
  static std::size_t TableBytes(std::size_t nBus, std::size_t nLink);

  // Sizes every table for NBus buses and NLink links; std::bad_alloc reports a
  // failure.
  void AllocateTables();

  // Scalars, as in Network.
  int NBus = 0;
  int NLink = 0;
  bool ReviewFlag = false;
  std::string ProblemName;
  int SwingBus = 0;
  double SwingAngle = 0.0;
  int NumGen = 0;
  int NewtonIter = 0;
  int Factorisations = 0;    // of the Newton matrix, for --timings
  double ConvergeNorm = 0.0;
  double LargestMismatch = 0.0;
  int LargestMismatchBus = 0;
  Complex Losses;

  SizedTable<std::string> BusName;
  SizedTable<Complex> Sspec;
  SizedTable<Complex> V;
  SizedTable<double> Vmag;
  SizedTable<double> Vang;
  SizedTable<double> Pcalc;
  SizedTable<double> Qcalc;
  SizedTable<Complex> Ibus;
  SizedTable<int> BusOrder;

  SizedTable<std::string> LinkName;
  SizedTable<int> LinkFrom;
  SizedTable<int> LinkTo;
  SizedTable<double> LinkR;
  SizedTable<double> LinkX;
  SizedTable<double> LinkB;
  SizedTable<Complex> LinkShunt;
  SizedTable<Complex> LinkSeries;
  SizedTable<LinkFlowRecord> LinkFlow;

  SparseAdmittance Ybus;  // by bus numbers, filled once all links are read

  std::uint32_t RandomState = 0;

  // As in Network: the change of every sweep and the norm of every step.
  std::vector<double> SweepChange;
  std::vector<double> StepNorm;
};

}  // namespace tevo
