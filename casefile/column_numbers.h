// The column numbers that case files take from idx_bus, idx_brch, idx_gen
// and idx_cost ("[PQ, PV, REF, NONE, BUS_I, ...] = idx_bus;"), in the order
// those functions return them, as the case-file format defines its columns.
#pragma once

#include <span>
#include <string_view>

namespace tevo::casefile {

// The values the named function returns, one per output; empty for a name
// that is none of the four.
std::span<const int> IndexFunctionValues(std::string_view function);

}  // namespace tevo::casefile
