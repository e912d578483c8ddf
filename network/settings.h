// The run's fixed settings: the capacities of the tables, the tolerances and
// limits of the two iterations, and the norm that stands for "none yet".
// The driver, the report writer, the benchmarks and the tests read them here.
#pragma once

namespace tevo {

// Capacities.
inline constexpr int MaxBus = 50;
inline constexpr int MaxLink = 200;
inline constexpr int MaxEq = 100;  // room of the Newton system (at most 98 used)

// The largest bus or link count of a case read with the tables sized from its
// counts: such a case takes some GiB, and a larger count is a typing error,
// not a network.
inline constexpr double MaxLargeCount = 10'000'000.0;

// The Gauss-Seidel start: its tolerance and its sweep limit (a run that needs
// more sweeps stops with a fatal error).
inline constexpr double GaussSeidelTol = 1.0E-6;
inline constexpr int GaussSeidelMaxIter = 2000;

// The Newton-Raphson iteration: its tolerance and its step limit (a run that
// reaches the limit, or stalls, reports the step count as the limit and warns).
inline constexpr double NewtonTol = 1.0E-9;
inline constexpr int NewtonMaxIter = 500;

// With the large tables a solution also leaves no equation's mismatch above
// this: the norm is divided by the bus count, so at 100,000 buses it lets a
// single bus stay 1e-4 off.
inline constexpr double LargeMismatchTol = 1.0E-8;

// The norm before any is computed; the report prints it as UNBOUNDED.
inline constexpr double HugeNorm = 1.0E37;

}  // namespace tevo
