// The tables of the full report: buses, branches, generators and the limits
// they pass, in the file's numbers and in MW, Mvar, kV, kA, degrees and per
// unit |V|. A column a case would leave empty (names, kV, taps, ratings,
// out-of-service rows) is left out.
#pragma once

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"
#include "gridreport/text_table.h"

namespace tevo::gridreport {

// One row per bus: type as solved, |V|, kV, angle, generation, load and
// shunt; a footer of the totals.
TextTable BusTable(const SolvedCase& c);

// One row per row of the file's branch table: the flows at both ends, the
// losses, the currents, tap and shift, the rating and the loading; a footer
// of the losses.
TextTable BranchTable(const SolvedCase& c);

// One row per row of the file's generator table: P, Q, the reactive limits
// and whether Q is at or past one of them; a footer of the totals.
TextTable GeneratorTable(const SolvedCase& c);

// Whether the generator table has its column of the reactive limits: where a
// generator is at one or past one.
bool ShowsReactiveLimits(const SolvedCase& c);

// The buses outside VMIN..VMAX, the branches over RATE_A and the generators
// outside QMIN..QMAX.
TextTable VoltageViolations(const SolvedCase& c);
TextTable RatingViolations(const SolvedCase& c);
TextTable ReactiveViolations(const SolvedCase& c);

}  // namespace tevo::gridreport
