// tevo._tevo: the extension under the package tevo. It exposes the session
// layer as it is (the package tevo gives the names scripts use, their
// documentation and the pandas tables): a case, its changes and its solve,
// which runs without the interpreter's lock, and a solution's values as
// numpy columns under the JSON file's keys.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <variant>

#include "casefile/case_file_error.h"
#include "gridreport/full_tables.h"
#include "python/case_session.h"
#include "python/contingency_bindings.h"
#include "tevo_version.h"

namespace py = pybind11;

namespace tevo::python {

namespace {

// The class the package raises for a case it cannot read (tevo.CaseError),
// handed over by the package when it is imported.
py::object& CaseErrorClass() {
  // Allocated and never deleted: a plain static object would drop its reference at process exit,
  // when the interpreter may be gone. ValueError serves until _set_case_error replaces it.
  static py::object* type = new py::object(py::reinterpret_borrow<py::object>(PyExc_ValueError));
  return *type;
}

bool IsTextKey(const char* key) {
  // The JSON's text members; the others are numbers or null.
  for (const char* text : {"name", "type", "at_limit"}) {
    // Compares the characters, since equal keys from a table and from this list may lie at
    // different addresses.
    if (std::strcmp(key, text) == 0) return true;
  }
  return false;
}

// One column of a table: a list of str or None for a text key, int64 where
// every cell is an integer, otherwise float64 with NaN for null.
py::object Column(const std::vector<ResultCell>& cells, const char* key) {
  // The key decides, not the cells, so a text column stays a list even when it is empty or all its
  // cells are null.
  if (IsTextKey(key)) {
    py::list values(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
      if (const auto* text = std::get_if<std::string>(&cells[r])) values[r] = py::str(*text);
      else values[r] = py::none();
    }
    return values;
  }
  // One null or real makes the whole column float64: 3, null, 5 becomes 3.0, NaN, 5.0. A column
  // without cells stays true and gives an empty int64 array.
  bool integers = true;
  for (const ResultCell& cell : cells) integers = integers && std::holds_alternative<long long>(cell);
  if (integers) {
    py::array_t<long long> values(static_cast<py::ssize_t>(cells.size()));
    // Unchecked access tests no index; r stays in range because the array was sized from the same
    // cells.
    auto out = values.mutable_unchecked<1>();
    for (std::size_t r = 0; r < cells.size(); ++r) out(static_cast<py::ssize_t>(r)) = std::get<long long>(cells[r]);
    return values;
  }
  py::array_t<double> values(static_cast<py::ssize_t>(cells.size()));
  auto out = values.mutable_unchecked<1>();
  for (std::size_t r = 0; r < cells.size(); ++r) {
    const ResultCell& cell = cells[r];
    // Stays NaN unless the cell holds a number, which is how a null reaches numpy.
    double x = std::numeric_limits<double>::quiet_NaN();
    if (const auto* real = std::get_if<double>(&cell)) x = *real;
    else if (const auto* whole = std::get_if<long long>(&cell)) x = static_cast<double>(*whole);
    out(static_cast<py::ssize_t>(r)) = x;
  }
  return values;
}

// (keys, {key: column}) of a table.
py::tuple Columns(const ResultTable& table) {
  // A table hands out rows while numpy needs columns, so the cells are turned round here first;
  // Column can then see a whole column before it picks a type.
  std::vector<std::vector<ResultCell>> columns(table.keys.size());
  for (auto& column : columns) column.reserve(table.count);
  std::vector<ResultCell> cells;
  for (std::size_t r = 0; r < table.count; ++r) {
    table.row(r, cells);
    // The buffer serves every row and its texts are moved out here, so nothing may read it until
    // the next row call has filled it again.
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].push_back(std::move(cells[c]));
  }
  py::list keys;
  py::dict data;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    keys.append(table.keys[c]);
    // The list of keys goes back beside the dict to give the columns' order.
    data[table.keys[c]] = Column(columns[c], table.keys[c]);
  }
  return py::make_tuple(keys, data);
}

template <typename T>
py::array_t<T> Array(const std::vector<T>& values) {
  // Without a base object, array_t copies the data, so the callers below can pass a local vector
  // that ends with the call.
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

using Solution = std::shared_ptr<const SessionSolution>;

py::tuple Table(const Solution& s, const std::string& which) {
  // Held in a local so that it lives until Columns has read the last row.
  const gridreport::SolvedCase solved = s->Solved();
  if (which == "buses") return Columns(gridreport::FullBusTable(solved));
  if (which == "branches") return Columns(gridreport::FullLinkTable(solved));
  if (which == "generators") return Columns(gridreport::FullGeneratorTable(solved));
  // Reaches Python as a ValueError, through pybind11's own translation.
  throw std::invalid_argument("no table " + which);
}

}  // namespace

}  // namespace tevo::python

PYBIND11_MODULE(_tevo, m) {
  using namespace tevo::python;
  using tevo::casefile::CaseFileError;
  m.doc() = "The engine of the package tevo; use tevo, not this module.";
  m.attr("__version__") = TEVO_VERSION;
  // The translator below asks for the class at each failure, so a class set after its registration
  // is still the one raised.
  m.def("_set_case_error", [](py::object type) { CaseErrorClass() = std::move(type); });

  // An exception that no catch here matches leaves the function, and pybind11 passes it to its
  // earlier translators; std::invalid_argument and std::out_of_range get their Python types that
  // way.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const CaseFileError& e) {
      PyErr_SetString(CaseErrorClass().ptr(), e.what());
    } catch (const UnknownBus& e) {
      PyErr_SetString(PyExc_KeyError, e.what());
    } catch (const std::system_error& e) {
      // OSError(errno, text, file): FileNotFoundError and the others by errno.
      const int code = e.code().value();
      // A system_error made with a file name reads "name: text", so "a.json: No such file or
      // directory" gives a.json. With no ": " in it, the whole text is taken.
      const std::string what = e.what();
      const std::string file = what.substr(0, what.find(": "));
      // Calling OSError with an errno lets Python choose the subclass, so ENOENT makes a
      // FileNotFoundError. The error is therefore set below with the type of the object made, not
      // with OSError itself.
      py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(
          code, std::generic_category().message(code), file);
      PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    }
  });

  // Python shares ownership of the solution with the C++ side, and no property here has a setter:
  // a solution is not changed once it is handed out.
  py::class_<SessionSolution, std::shared_ptr<SessionSolution>>(m, "_Solution")
      .def_property_readonly("converged", [](const Solution& s) { return s->solution.converged; })
      .def_property_readonly("iterations", [](const Solution& s) { return s->solution.newtonSteps; })
      .def_property_readonly("limit_rounds", [](const Solution& s) { return s->solution.limitRounds; })
      .def_property_readonly("limits_infeasible",
                             [](const Solution& s) { return s->solution.limitsInfeasible; })
      .def_property_readonly("mismatch", [](const Solution& s) { return s->solution.mismatch; })
      .def_property_readonly("norm_history", [](const Solution& s) { return Array(s->solution.history); })
      .def_property_readonly("base_mva", [](const Solution& s) { return s->grid->baseMva; })
      .def_property_readonly("swing_buses",
                             [](const Solution& s) {
                               std::vector<long long> swings;
                               for (std::size_t k = 0; k < s->grid->buses.size(); ++k) {
                                 // kind runs parallel to the grid's buses, so one index serves
                                 // both.
                                 if (s->solution.kind[k] == tevo::grid::BusKind::Swing) {
                                   swings.push_back(s->grid->buses[k].number);
                                 }
                               }
                               return swings;
                             })
      .def_property_readonly("losses",
                             [](const Solution& s) { return s->results.totals.loss; })
      .def_property_readonly("vm",
                             [](const Solution& s) {
                               // The voltages lie inside per-bus records and are gathered into one
                               // contiguous vector for numpy.
                               std::vector<double> vm;
                               for (const auto& bus : s->results.buses) vm.push_back(bus.vm);
                               return Array(vm);
                             })
      .def_property_readonly("va_deg",
                             [](const Solution& s) {
                               std::vector<double> va;
                               for (const auto& bus : s->results.buses) va.push_back(bus.vaDeg);
                               return Array(va);
                             })
      .def_property_readonly("run_time",
                             [](const Solution& s) {
                               const tevo::DateTime& t = s->stamp.time;
                               return py::make_tuple(t.year, t.month, t.day, t.hour, t.minute,
                                                     t.second);
                             })
      .def_property_readonly("run_id", [](const Solution& s) { return s->stamp.id; })
      .def("table", &Table)
      .def("json",
           [](const Solution& s, const std::string& input, const std::array<int, 6>& time,
              const std::string& id) {
             // The six numbers fill DateTime by position, in the order run_time gives them, year
             // first. This time and id go into the text in place of the solution's own stamp.
             const tevo::DateTime t{time[0], time[1], time[2], time[3], time[4], time[5]};
             return s->JsonText(input, tevo::RunStamp{t, id});
           });

  // load and solve drop the interpreter's lock for the C++ call alone: pybind11 converts the
  // arguments before and the result after, so the code between must not touch a Python object. The
  // other methods keep the lock.
  py::class_<CaseSession>(m, "_Case")
      .def_static("load", &CaseSession::Load, py::call_guard<py::gil_scoped_release>())
      .def("copy", &CaseSession::Copy)
      .def("scale_loads", &CaseSession::ScaleLoads)
      .def("set_load", &CaseSession::SetLoad)
      .def("set_generation", &CaseSession::SetGeneration)
      .def("set_voltage_setpoint", &CaseSession::SetVoltageSetpoint)
      .def("set_branch_status", &CaseSession::SetBranchStatus)
      .def(
          "solve",
          [](const CaseSession& session, bool qLimits, bool flatStart, double tolerance,
             int maxIterations) {
            // The bindings name no arguments, so the four values come by position; the two flags
            // side by side would swap without an error.
            SolveRequest request;
            request.qLimits = qLimits;
            request.flatStart = flatStart;
            request.tolerance = tolerance;
            request.maxIterations = maxIterations;
            // The class is registered with a holder of the non-const type, so the const has to go
            // before pybind11 can share the object. This holds up only while the _Solution members
            // just read it.
            return std::const_pointer_cast<SessionSolution>(session.Solve(request));
          },
          py::call_guard<py::gil_scoped_release>())
      .def_property_readonly_static("default_max_iterations",
                                    [](py::object) { return SolveRequest{}.maxIterations; })
      .def_property_readonly("path", &CaseSession::Path)
      .def_property_readonly("is_prn", &CaseSession::IsPrn)
      .def_property_readonly("warnings", &CaseSession::Warnings)
      .def_property_readonly("analyses_made", &CaseSession::AnalysesMade)
      .def_property_readonly("base_mva", [](const CaseSession& c) { return c.Grid()->baseMva; })
      .def_property_readonly("bus_numbers",
                             [](const CaseSession& c) {
                               // In the grid's bus order, which swing_buses follows too.
                               std::vector<long long> numbers;
                               for (const auto& bus : c.Grid()->buses) numbers.push_back(bus.number);
                               return Array(numbers);
                             })
      .def_property_readonly("branch_count", [](const CaseSession& c) { return c.Grid()->branches.size(); })
      .def_property_readonly("generator_count",
                             [](const CaseSession& c) { return c.Grid()->generators.size(); });

  // Comes after _Solution is registered, so that signatures using it show the Python name.
  BindContingencies(m);
}
