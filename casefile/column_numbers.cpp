#include "casefile/column_numbers.h"

namespace tevo::casefile {

namespace {

// [PQ, PV, REF, NONE, BUS_I, BUS_TYPE, PD, QD, GS, BS, BUS_AREA, VM, VA,
//  BASE_KV, ZONE, VMAX, VMIN, LAM_P, LAM_Q, MU_VMAX, MU_VMIN]
constexpr int BusValues[] = {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// [F_BUS, T_BUS, BR_R, BR_X, BR_B, RATE_A, RATE_B, RATE_C, TAP, SHIFT,
//  BR_STATUS, PF, QF, PT, QT, MU_SF, MU_ST, ANGMIN, ANGMAX, MU_ANGMIN,
//  MU_ANGMAX]: the angle limits are columns 12 and 13, the solution's
//  flows and multipliers follow them.
constexpr int BranchValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                14, 15, 16, 17, 18, 19, 12, 13, 20, 21};

// [GEN_BUS, PG, QG, QMAX, QMIN, VG, MBASE, GEN_STATUS, PMAX, PMIN, MU_PMAX,
//  MU_PMIN, MU_QMAX, MU_QMIN, PC1, PC2, QC1MIN, QC1MAX, QC2MIN, QC2MAX,
//  RAMP_AGC, RAMP_10, RAMP_30, RAMP_Q, APF]: the capability curve and ramp
//  columns are 11 to 21, the multipliers 22 to 25.
constexpr int GenValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, 23, 24,
                             25, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// [PW_LINEAR, POLYNOMIAL, MODEL, STARTUP, SHUTDOWN, NCOST, COST]
constexpr int CostValues[] = {1, 2, 1, 2, 3, 4, 5};

}  // namespace

std::span<const int> IndexFunctionValues(std::string_view function) {
  if (function == "idx_bus") return BusValues;
  if (function == "idx_brch") return BranchValues;
  if (function == "idx_gen") return GenValues;
  if (function == "idx_cost") return CostValues;
  return {};
}

}  // namespace tevo::casefile
