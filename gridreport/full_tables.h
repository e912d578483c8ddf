// The full case as tables of values for other tools, one row per bus, per
// row of the file's branch table and per row of its generator table, under
// the key names of the JSON and CSV files. Every real is the solver's double
// or the grid's, per unit on the case's base; angles in degrees.
#pragma once

#include "flow/grid_solution.h"
#include "grid/grid.h"
#include "gridreport/grid_results.h"
#include "report/result_rows.h"

namespace tevo::gridreport {

// number, name, type, vm, va_deg, p, q, gs, bs, vmin, vmax, base_kv (null
// where the file gives none).
ResultTable FullBusTable(const SolvedCase& s);

// row, from, to, status, tap, shift_deg, pij, qij, pji, qji, rate_a and
// loading (%; both null where unrated).
ResultTable FullLinkTable(const SolvedCase& s);

// row, bus, status, pg, qg, qmin, qmax (null where infinite), at_limit
// ("min", "max" or null).
ResultTable FullGeneratorTable(const SolvedCase& s);

}  // namespace tevo::gridreport
