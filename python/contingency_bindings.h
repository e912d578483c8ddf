// The extension's part for the N-1 study: tevo._tevo._Contingencies, a
// ContingencyStudy as it is, its rows as columns for the package's tables.
#pragma once

#include <pybind11/pybind11.h>

namespace tevo::python {

// After the class _Solution, which its whole solutions are.
void BindContingencies(pybind11::module_& m);

}  // namespace tevo::python
