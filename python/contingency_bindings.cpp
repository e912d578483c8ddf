/*
 * Gives Python the contingency study and its results as dicts of equally long lists, one list per
 * column. The study is made by a static function that picks the outages and runs without the
 * interpreter lock; the table methods then read its rows with the lock held, since they create
 * Python objects. RowColumns gives one entry per outage, while ItemColumns flattens the violations
 * or cut-off buses and ties each to its outage by position.
 */
#include "python/contingency_bindings.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/usable_cores.h"
#include "python/contingency_study.h"

namespace py = pybind11;

namespace tevo::python {

namespace {

using flow::OutageKind;
using flow::OutageRow;
using Listed = std::vector<std::pair<std::string, int>>;

// The value is built before the call even when known is false, so the argument must be valid to
// compute for every row.
py::object Or(bool known, py::object value) { return known ? std::move(value) : py::none(); }

// The columns of CASE-CONTINGENCIES.CSV, None where it is empty.
py::dict RowColumns(const std::vector<OutageRow>& rows) {
  // Names and values are matched by position alone: a new column needs its entry at the same place
  // in keys and in values, whose lengths must agree.
  const char* const keys[] = {"kind", "row", "from", "to", "islanding", "converged", "iterations",
                              "min_vm", "min_vm_bus", "max_loading", "max_loading_row",
                              "voltage_violations", "rating_violations"};
  py::dict columns;
  // Sized without a fill value, so each element is a list of its own; copies of one py::list would
  // all refer to the same Python list.
  std::vector<py::list> cells(std::size(keys));
  for (const OutageRow& row : rows) {
    const bool branch = row.outage.kind == OutageKind::Branch;
    const bool solved = row.converged;
    // A solved row whose maxLoading is not finite still shows its voltages, but None for both
    // loading columns.
    const bool loaded = solved && std::isfinite(row.maxLoading);
    const py::object values[] = {
        py::str(branch ? "branch" : "generator"),
        py::int_(row.outage.row),
        py::int_(row.from),
        Or(branch, py::int_(row.to)),
        py::bool_(row.islanding),
        Or(!row.islanding, py::bool_(row.converged)),
        Or(!row.islanding, py::int_(row.iterations)),
        Or(solved, py::float_(row.minVm)),
        Or(solved, py::int_(row.minVmBus)),
        Or(loaded, py::float_(row.maxLoading)),
        Or(loaded, py::int_(row.maxLoadingRow)),
        Or(solved, py::int_(row.voltages.size())),
        Or(solved, py::int_(row.ratings.size()))};
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c].append(values[c]);
  }
  for (std::size_t c = 0; c < cells.size(); ++c) columns[keys[c]] = cells[c];
  return columns;
}

// The list of every row's items, each with its outage's position.
template <typename Item, typename Add>
py::dict ItemColumns(const std::vector<OutageRow>& rows, std::vector<const char*> keys,
                     const std::vector<Item> OutageRow::*items, Add add) {
  // Column 0 is the outage's 0-based position in rows, not its row in the file; add sees the
  // columns after it, so its out[0] belongs to keys[0]. If outage 0 has two items, outage 1 none
  // and outage 2 one, "outage" is [0, 0, 2].
  std::vector<py::list> cells(keys.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const Item& item : rows[i].*items) {
      cells[0].append(i);
      add(item, cells.data() + 1);
    }
  }
  py::dict columns;
  columns["outage"] = cells[0];
  for (std::size_t c = 0; c < keys.size(); ++c) columns[keys[c]] = cells[c + 1];
  return columns;
}

}  // namespace

void BindContingencies(py::module_& m) {
  m.attr("max_jobs") = MaxJobs;
  m.def("usable_cores", &UsableCores);
  py::class_<ContingencyStudy>(m, "_Contingencies")
      // Static rather than an __init__: the new object is handed to Python
      // after the lock is taken back.
      .def_static(
          "study",
          [](std::shared_ptr<SessionSolution> base, const std::optional<Listed>& listed,
             bool branches, bool generators, int jobs, bool qLimits, bool flatStart,
             double tolerance, int maxIterations) {
            const SolveRequest request{qLimits, flatStart, tolerance, maxIterations};
            // A given list, even an empty one, overrides branches and generators; only None
            // selects by those flags. Both choices read base->grid, so they must be done before
            // base is moved from below.
            std::vector<flow::Outage> outages = listed
                                                    ? ListedOutages(*base->grid, *listed)
                                                    : flow::AllOutages(*base->grid, branches, generators);
            return std::make_unique<ContingencyStudy>(std::move(base), request, std::move(outages),
                                                      jobs);
          },
          py::call_guard<py::gil_scoped_release>())
      .def("rows", [](const ContingencyStudy& s) { return RowColumns(s.Rows()); })
      .def("voltage_violations",
           [](const ContingencyStudy& s) {
             return ItemColumns(s.Rows(), {"bus", "vm", "vmin", "vmax"}, &OutageRow::voltages,
                                [](const flow::BusViolation& v, py::list* out) {
                                  // The order of out follows the key list above: out[0] is "bus",
                                  // out[3] is "vmax".
                                  out[0].append(v.bus), out[1].append(v.vm);
                                  out[2].append(v.vmin), out[3].append(v.vmax);
                                });
           })
      .def("rating_violations",
           [](const ContingencyStudy& s) {
             return ItemColumns(s.Rows(), {"branch", "loading"}, &OutageRow::ratings,
                                [](const flow::BranchViolation& r, py::list* out) {
                                  out[0].append(r.row), out[1].append(r.loading);
                                });
           })
      .def("cut_off_buses",
           [](const ContingencyStudy& s) {
             return ItemColumns(s.Rows(), {"bus"}, &OutageRow::cutOff,
                                [](long long bus, py::list* out) { out[0].append(bus); });
           })
      .def(
          "whole",
          [](const ContingencyStudy& s, const std::string& kind, int row) {
            // The lock is released here too, so this body must touch no Python object; pybind11
            // converts the arguments before the release and the result after the lock is back.
            const flow::Outage outage = CheckedOutage(*s.Base().grid, kind, row);
            // The cast drops const to fit the non-const shared_ptr type that study also takes; the
            // solution itself is shared, not copied.
            return std::const_pointer_cast<SessionSolution>(s.Whole(outage));
          },
          py::call_guard<py::gil_scoped_release>())
      .def("csv", &ContingencyStudy::Csv)
      .def("json", &ContingencyStudy::Json);
}

}  // namespace tevo::python
