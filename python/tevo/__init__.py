"""TEVO's AC load flow, from Python.

Read a network with load(), change it if you like, and solve it with
solve(); the result holds the voltages, flows and generator outputs as
pandas DataFrames and numpy arrays, and to_json() gives the file that
``tevo --json`` writes. The engine is the program's own, in this process:
no files are written and no program is run.

    >>> import tevo
    >>> case = tevo.load("case118.m")
    >>> result = tevo.solve(case, q_limits=True)
    >>> result.buses.nsmallest(5, "vm")[["vm", "va_deg"]]
    >>> study = tevo.contingencies(case)
    >>> study.table.nlargest(5, "max_loading")

All powers and admittances in the tables are per unit on the case's base
(result.base_mva), voltages in per unit, angles in degrees: the units and
the key names of the JSON file. The changes of a Case take the file's own
units: MW, Mvar and per unit.
"""

import datetime
import numbers
import os
import warnings

import numpy
import pandas

from . import _tevo

__version__ = _tevo.__version__
__all__ = ["load", "solve", "contingencies", "Case", "Result", "Contingencies", "CaseError",
           "NotConverged", "CaseWarning", "__version__"]


class CaseError(ValueError):
    """A case that cannot be read or solved as it stands.

    The message is the program's: the file, the line where there is one,
    and what is wrong ("case.m:12: branch 3 (bus 4 to 5) has zero
    impedance."). Raised by load(), by Case.set_branch_status() for an
    outage that leaves buses without a generator to hold their voltage, by
    contingencies() for a base case that does not converge, and by
    Contingencies.result() for an outage the study does not solve.
    """


class NotConverged(UserWarning):
    """The warning of a solve that did not converge.

    solve() then returns its Result all the same, with converged False and
    the values of the last iterate.
    """


class CaseWarning(UserWarning):
    """A warning of the .PRN reader about what it assumed (a bus type word
    it read as a load bus), worded as the program words it."""


_tevo._set_case_error(CaseError)


class Case:
    """A network read from a file, which a script may change before it solves it.

    Made by load(). The changes take the file's own numbering: a bus is the
    file's bus number, a row the 1-based row of the file's generator or
    branch table (every row counts, out of service or not). A solved Case
    keeps its admittance matrix and the analysis of its Newton matrix, so a
    loop of changes and solves pays only for the solves; a branch outage
    that changes the matrix's pattern builds them again.

    A changed Case solves to the same values, bit for bit, as the program
    on a file that states the change.
    """

    def __init__(self, session):
        """Use load() or Case.copy(); a Case is not made directly."""
        if not isinstance(session, _tevo._Case):
            raise TypeError("a Case is made by tevo.load(path)")
        self._session = session

    @property
    def path(self):
        """The file the case was read from, as given to load()."""
        return self._session.path

    @property
    def base_mva(self):
        """The case's base power, MVA."""
        return self._session.base_mva

    @property
    def bus_numbers(self):
        """The file's bus numbers in the order of its bus table (isolated
        buses left out), as a numpy array: the index of Result.buses."""
        return self._session.bus_numbers

    @property
    def branch_count(self):
        """The rows of the file's branch table."""
        return self._session.branch_count

    @property
    def generator_count(self):
        """The rows of the file's generator table (for a .PRN: one per
        generator bus and one at the swing bus)."""
        return self._session.generator_count

    @property
    def analyses_made(self):
        """How many analyses of the Newton matrix's pattern the solves of
        this case (and of its copies) have made; the same pattern solved
        again makes none."""
        return self._session.analyses_made

    def copy(self):
        """An independent Case in the same state; changing one leaves the
        other as it is. The copy shares the analyses already made."""
        return Case(self._session.copy())

    def scale_loads(self, factor):
        """Multiplies the P and Q of every load by factor (a finite number)."""
        self._session.scale_loads(factor)

    def set_load(self, bus, p_mw, q_mvar):
        """Sets the load at bus (the file's bus number) to p_mw MW and
        q_mvar Mvar. KeyError for a bus the case does not have, ValueError
        for an isolated bus."""
        self._session.set_load(bus, p_mw, q_mvar)

    def set_generation(self, row, p_mw):
        """Sets the scheduled P of the generator in row (1-based) of the
        generator table to p_mw MW; the swing bus's generators still take
        what the solve gives them. IndexError for a row not in the table."""
        self._session.set_generation(row, p_mw)

    def set_voltage_setpoint(self, bus, vm):
        """Sets the voltage that the generators at bus hold, vm in per unit
        (the VG of every generator of that bus). ValueError where no
        generator in service holds the bus's voltage."""
        self._session.set_voltage_setpoint(bus, vm)

    def set_branch_status(self, row, in_service):
        """Puts the branch in row (1-based) of the branch table out of
        service (in_service False) or back in. An outage that leaves buses
        without a generator raises CaseError and leaves the case unchanged;
        a branch at an isolated bus cannot be put in service (ValueError)."""
        self._session.set_branch_status(row, bool(in_service))

    def solve(self, **options):
        """The same as tevo.solve(case, **options)."""
        return solve(self, **options)

    def contingencies(self, rows=None, jobs=None, **options):
        """The same as tevo.contingencies(case, rows, jobs, **options)."""
        return contingencies(self, rows, jobs, **options)

    def __repr__(self):
        return (f"<tevo.Case {self.path}: {len(self.bus_numbers)} buses, "
                f"{self.branch_count} branches, {self.generator_count} generators>")


def load(path):
    """Reads a network into a Case.

    path names a MATPOWER case file (version 2) or an IEEE Common Data
    Format file, recognised by its content whatever its extension, or a
    .PRN table (by its extension .PRN, in any case), read as ``tevo CASE``
    reads it and solved by the full model: its buses and links, no taps,
    shunts or limits, one generator at each generator bus and at the swing
    bus.

    Raises CaseError with the program's message for a file it cannot read,
    and OSError (FileNotFoundError, ...) for a file that cannot be opened.
    The .PRN reader's warnings come as CaseWarning.
    """
    session = _tevo._Case.load(os.fspath(path))
    for text in session.warnings:
        warnings.warn(text, CaseWarning, stacklevel=2)
    return Case(session)


def solve(case_or_path, *, q_limits=False, flat_start=False, tolerance=1e-8, max_iterations=None):
    """Solves the load flow of a Case (or of the file at a path) and returns a Result.

    q_limits    hold the generators' reactive limits, as ``tevo --q-limits``:
                a generator past a limit is fixed there and its bus solved
                as a load bus, until none is past.
    flat_start  start the load buses at 1 p.u. and 0 degrees, as
                ``tevo --flat-start``, rather than at the file's voltages.
    tolerance   converged when the largest P or Q mismatch is at most this,
                per unit (the program's is 1e-8).
    max_iterations  Newton steps per solve at most (None: the program's 50).

    A solve that does not converge warns with NotConverged and returns its
    Result, converged False. The interpreter's lock is released while the
    case is solved, so threads may solve cases at once.
    """
    case = case_or_path if isinstance(case_or_path, Case) else load(case_or_path)
    result = Result(case._session.solve(*_request(q_limits, flat_start, tolerance, max_iterations)),
                    case.path)
    if not result.converged:
        warnings.warn(_no_convergence(result), NotConverged, stacklevel=2)
    return result


def _request(q_limits, flat_start, tolerance, max_iterations):
    """The options of a solve as the engine takes them."""
    if max_iterations is None:
        max_iterations = _tevo._Case.default_max_iterations
    return bool(q_limits), bool(flat_start), float(tolerance), int(max_iterations)


def _why_not_converged(result):
    if result.limits_infeasible:
        return ("every generator still holding its voltage is past its reactive limit on the "
                "same side; the limits cannot all be met")
    steps = f"{result.iterations} Newton step" + ("" if result.iterations == 1 else "s")
    return f"no convergence after {steps} (largest mismatch {result.mismatch:.3E} p.u.)"


def _no_convergence(result):
    if result.limits_infeasible:
        return _why_not_converged(result) + ". The result holds the last solution."
    return _why_not_converged(result) + "; the result holds the last iterate."


class Result:
    """A solved load flow, as solve() returns it.

    It holds the case as it was solved: changing the Case afterwards leaves
    it as it is. The tables are pandas DataFrames whose columns are the keys
    of the JSON file (``tevo --json``), per unit on base_mva, angles in
    degrees. The JSON's null is NaN where the file gives no value (an
    unrated branch's rate_a) and inf or -inf for a limit that is infinite.
    """

    def __init__(self, solution, path):
        """Made by solve()."""
        self._solution = solution
        self._path = path
        self._tables = {}

    @property
    def converged(self):
        """True when the largest mismatch came within the tolerance (and,
        with q_limits, the limits could all be held)."""
        return self._solution.converged

    @property
    def iterations(self):
        """Newton steps made, over every solve of the reactive limits' rounds."""
        return self._solution.iterations

    @property
    def limit_rounds(self):
        """Solves made again after fixing generators at their limits (q_limits)."""
        return self._solution.limit_rounds

    @property
    def limits_infeasible(self):
        """True when every remaining generator passed a limit on the same side."""
        return self._solution.limits_infeasible

    @property
    def mismatch(self):
        """The largest P or Q mismatch at the end, per unit."""
        return self._solution.mismatch

    @property
    def norm_history(self):
        """The largest mismatch at the start and after each Newton step, of
        every solve in order, as a numpy array (the JSON's solution.history)."""
        return self._solution.norm_history

    @property
    def swing_buses(self):
        """The swing buses as solved (the file's bus numbers)."""
        return self._solution.swing_buses

    @property
    def base_mva(self):
        """The case's base power, MVA: the base of every per-unit value."""
        return self._solution.base_mva

    @property
    def losses(self):
        """The losses in the branches' series impedances, P + jQ per unit,
        as a complex (the report's total; multiply by base_mva for MW)."""
        return self._solution.losses

    @property
    def vm(self):
        """|V| of every bus, per unit, in the order of buses (numpy array)."""
        return self._solution.vm

    @property
    def va_deg(self):
        """The angle of every bus, degrees in (-180, 180], in the order of
        buses (numpy array)."""
        return self._solution.va_deg

    def _table(self, which):
        if which not in self._tables:
            keys, columns = self._solution.table(which)
            index = pandas.Index(columns[keys[0]], name=keys[0])
            self._tables[which] = pandas.DataFrame({key: columns[key] for key in keys[1:]},
                                                   index=index, copy=False)
        return self._tables[which]

    @property
    def buses(self):
        """One row per bus, indexed by the file's bus number: name, type as
        solved (S, G, L), vm, va_deg, p and q (the injection, generation
        less load), gs and bs (the shunt), vmin, vmax, base_kv."""
        return self._table("buses")

    @property
    def branches(self):
        """One row per row of the file's branch table, indexed by that row
        (1-based): from, to, status, tap, shift_deg, pij, qij (into the
        branch at from), pji, qji (at to), rate_a and loading (% of
        rate_a; NaN where unrated)."""
        return self._table("branches")

    @property
    def generators(self):
        """One row per row of the file's generator table, indexed by that
        row: bus, status, pg, qg, qmin, qmax (-inf and inf where unlimited) and
        at_limit ("min", "max" or None)."""
        return self._table("generators")

    @property
    def run_time(self):
        """When the solve was made, local time to the second (a datetime):
        the JSON's run.time, as a run's report heading gives it."""
        return datetime.datetime(*self._solution.run_time)

    @property
    def run_id(self):
        """The solve's own id, sixteen hexadecimal digits, as each run of the
        program has one: the JSON's run.id."""
        return self._solution.run_id

    def to_json(self, input=None, time=None, run_id=None):
        """The JSON document of this solution, as ``tevo --json`` writes it
        for the same case and options.

        Three of its texts tell the run rather than the case: the input file
        (case.input and case.name), by default the path given to load(); the
        run's time, by default run_time; and its id, by default run_id. Given
        the program's (``input="cases/case118.m"`` as it was typed, ``time``
        a datetime, ``run_id`` a string, both read from its file), the
        document is the program's file byte for byte. For a .PRN case it is
        the full model's layout ("full-1"), not the one ``tevo --json CASE``
        writes of the format's own solve.
        """
        when = self.run_time if time is None else time
        return self._solution.json(
            self._path if input is None else os.fspath(input),
            (when.year, when.month, when.day, when.hour, when.minute, when.second),
            self.run_id if run_id is None else str(run_id))

    def __repr__(self):
        state = "converged" if self.converged else "not converged"
        return (f"<tevo.Result {state} in {self.iterations} Newton steps, "
                f"largest mismatch {self.mismatch:.3E} p.u.>")


def contingencies(case, rows=None, jobs=None, *, q_limits=False, flat_start=False, tolerance=1e-8,
                  max_iterations=None):
    """The N-1 study of a Case (or of the file at a path), as ``tevo --contingencies``.

    It solves the base case as solve() does, then each outage in turn from
    the base case's voltages, and returns a Contingencies: the table of
    CASE-CONTINGENCIES.CSV as a DataFrame, the violations and the buses cut
    off, and the full Result of any outage on request. The Case is taken as
    it stands, with the script's changes.

    rows        the outages, in the order of the table:
                None: every branch in service, in row order, as
                ``tevo --contingencies``;
                "branches", "generators" or "branches,generators": every
                element in service of those kinds, branches first, as
                ``--contingencies=KINDS``;
                a list of outages, each ("branch", ROW) or ("generator",
                ROW), or a plain int ROW for a branch, ROW being the 1-based
                row of the file's table, as ``--contingency-list`` takes them.
    jobs        the threads the outages are solved on; None: every core
                this process may use, as ``--jobs`` by default. The rows are
                the same whatever their number.
    q_limits, flat_start, tolerance, max_iterations
                as for solve(), for the base case; each outage goes through
                the reactive limits' rounds where q_limits is set, with the
                same tolerance and steps at most.

    A list entry that is no outage raises TypeError, one of an unknown kind
    ValueError, a row outside its table IndexError and an element already
    out of service ValueError, each naming the entry ("rows[2]: branch 900
    is not a row of the case's branch table (rows 1 to 186)."). A base case
    that does not converge raises CaseError: no outage is studied, as the
    program studies none. The interpreter's lock is released while the
    case is solved.
    """
    case = case if isinstance(case, Case) else load(case)
    listed, branches, generators = _outage_list(rows)
    jobs = _jobs(jobs)
    request = _request(q_limits, flat_start, tolerance, max_iterations)
    base = Result(case._session.solve(*request), case.path)
    if not base.converged:
        raise CaseError(f"{case.path}: the base case did not converge ({_why_not_converged(base)}),"
                        " so no outage is studied.")
    study = _tevo._Contingencies.study(base._solution, listed, branches, generators, jobs, *request)
    return Contingencies(study, base, case.path)


_OUTAGE_KINDS = ("branch", "generator")


def _outage(entry, where):
    """An outage as a script states it, as the engine takes it: (kind, row)."""
    def is_row(value):
        return isinstance(value, numbers.Integral) and not isinstance(value, (bool, numpy.bool_))
    if is_row(entry):
        kind, row = "branch", entry
    elif (isinstance(entry, (tuple, list)) and len(entry) == 2 and isinstance(entry[0], str)
          and is_row(entry[1])):
        kind, row = entry
        if kind not in _OUTAGE_KINDS:
            raise ValueError(f'{where}: an outage is of a "branch" or a "generator", not of '
                             f'{kind!r}.')
    else:
        raise TypeError(f'{where}: an outage is a branch\'s row or a pair such as ("generator", '
                        f"3), not {entry!r}.")
    # The engine's rows are C ints; no table reaches beyond them.
    if not -2**31 <= row < 2**31:
        raise IndexError(f"{where}: {kind} {row} is not a row of the case's {kind} table.")
    return kind, int(row)


def _outage_list(rows):
    """(list of (kind, row) or None, branches, generators) of contingencies()'s rows."""
    if rows is None:
        return None, True, False
    if isinstance(rows, str):
        kinds = rows.split(",")
        if all(kind in ("branches", "generators") for kind in kinds):
            return None, "branches" in kinds, "generators" in kinds
        raise ValueError('rows takes "branches", "generators" or both ("branches,generators"), '
                         f"or a list of outages, not {rows!r}.")
    if isinstance(rows, tuple) and len(rows) == 2 and rows[0] in _OUTAGE_KINDS:
        raise TypeError(f"rows is a list of outages: one outage goes in a list, [{rows!r}].")
    if isinstance(rows, (set, frozenset, dict)):
        raise TypeError(f"rows is a list of outages in the order of the table; a "
                        f"{type(rows).__name__} has no order.")
    if isinstance(rows, bytes) or not hasattr(rows, "__iter__"):
        raise TypeError(f"rows is None, a text of kinds or a list of outages, not {rows!r}.")
    listed = [_outage(entry, f"rows[{i}]") for i, entry in enumerate(rows)]
    if not listed:
        raise ValueError("rows names no outage.")
    return listed, False, False


def _jobs(jobs):
    if jobs is None:
        return _tevo.usable_cores()
    if not isinstance(jobs, numbers.Integral) or isinstance(jobs, (bool, numpy.bool_)):
        raise TypeError(f"jobs takes a number of threads, not {jobs!r}.")
    if not 1 <= jobs <= _tevo.max_jobs:
        raise ValueError(f"jobs takes a number of threads from 1 to {_tevo.max_jobs}, not {jobs}.")
    return int(jobs)


# The columns of CASE-CONTINGENCIES.CSV and their types: pandas' nullable
# ones where the file leaves a cell empty, NaN for the reals.
_ROW_TYPES = {"kind": object, "row": "int64", "from": "int64", "to": "Int64", "islanding": bool,
              "converged": "boolean", "iterations": "Int64", "min_vm": float, "min_vm_bus": "Int64",
              "max_loading": float, "max_loading_row": "Int64", "voltage_violations": "Int64",
              "rating_violations": "Int64"}
_ITEM_TYPES = {"bus": "int64", "vm": float, "vmin": float, "vmax": float, "branch": "int64",
               "loading": float}


class Contingencies:
    """An N-1 study, as contingencies() returns it.

    It keeps the base case's solution and the study's analysis, so the full
    Result of an outage, asked for with result(), costs its solve alone.
    Every table is indexed by "outage", the position of the outage in the
    study's list (0 for the first), so that they join with each other.
    """

    def __init__(self, study, base, path):
        """Made by contingencies()."""
        self._study = study
        self._base = base
        self._path = path
        self._tables = {}
        self._results = {}

    @property
    def base(self):
        """The Result of the base case."""
        return self._base

    def _frame(self, which, columns, types):
        if which not in self._tables:
            index = pandas.Index(numpy.array(columns.pop("outage"), dtype="int64"), name="outage")
            self._tables[which] = pandas.DataFrame(
                {key: pandas.array(values, dtype=types[key]) for key, values in columns.items()},
                index=index)
        return self._tables[which]

    @property
    def table(self):
        """One row per outage, in the order of the study's list: the columns
        of CASE-CONTINGENCIES.CSV, with the same meaning. kind ("branch" or
        "generator") and row (its 1-based row in the file's table); from and
        to, the branch's buses (a generator's bus in from, to NA);
        islanding; converged and iterations (NA where islanding); min_vm
        (p.u.) and min_vm_bus, the lowest |V|; max_loading (% of rate_a, the
        larger end's MVA) and max_loading_row, its branch; voltage_violations
        and rating_violations, the counts of buses outside vmin..vmax and of
        branches over 100 %. Each value is NaN or NA where the file's cell is
        empty: where the outage was not solved, and the loadings where no
        branch in service is rated."""
        if "table" not in self._tables:
            columns = self._study.rows()
            columns["outage"] = range(len(columns["kind"]))
            self._frame("table", columns, _ROW_TYPES)
        return self._tables["table"]

    def _items(self, which):
        if which not in self._tables:
            frame = self._frame(which, getattr(self._study, which)(), _ITEM_TYPES)
            # Each item's outage, by its position: the index.
            at = frame.index.to_numpy()
            for key in ("row", "kind"):
                frame.insert(0, key, self.table[key].to_numpy()[at])
        return self._tables[which]

    @property
    def voltage_violations(self):
        """One row per bus outside vmin..vmax (beyond 1e-6 p.u.) in a solved
        outage: the outage's kind and row, the bus (the file's number), its
        vm, vmin and vmax; in the order of the outages, then of the buses."""
        return self._items("voltage_violations")

    @property
    def rating_violations(self):
        """One row per branch over its rate_a (beyond 1e-6 of it) in a solved
        outage: the outage's kind and row, the branch's row and its loading
        (%); in the order of the outages, then of the branches."""
        return self._items("rating_violations")

    @property
    def cut_off_buses(self):
        """One row per bus an islanding outage cuts off from the swing bus:
        the outage's kind and row, the bus; in the order of the outages,
        then of the buses."""
        return self._items("cut_off_buses")

    def result(self, outage):
        """The full Result of one outage: its buses, branches and generators
        tables as solve() gives them, the element out of service.

        outage is ("branch", ROW), ("generator", ROW) or a plain int ROW for
        a branch, listed in the study or not. It is solved as the study
        solves it, from the base case's voltages; where the swing bus lost
        its last generator the swing is the bus the study hands it to, which
        keeps its angle in the base case. Its iterations and norm_history
        are those of the Newton solve that finishes it from where the study's
        quicker iteration stopped (often none): the table's iterations count
        both. Results are kept, so asking again costs nothing. An outage that splits the network, or that leaves an
        island without a generator, has no result: CaseError. One that does
        not converge warns with NotConverged and returns its last iterate,
        as solve() does.
        """
        kind, row = _outage(outage, "outage")
        if (kind, row) not in self._results:
            self._results[kind, row] = Result(self._study.whole(kind, row), self._path)
        result = self._results[kind, row]
        if not result.converged:
            warnings.warn(f"{kind} {row} out: {_no_convergence(result)}", NotConverged, stacklevel=2)
        return result

    def to_csv(self):
        """CASE-CONTINGENCIES.CSV as ``tevo --contingencies`` writes it for the
        same case, options and outages: the same text, CR LF line ends."""
        return self._study.csv()

    def to_json(self, input=None):
        """CASE-CONTINGENCIES.JSON as ``tevo --contingencies --json`` writes
        it: the table's rows with every violation and cut-off bus listed.
        input is the case's file as the program was given it (by default the
        path given to load()); with it the text is the program's file, byte
        for byte."""
        return self._study.json(self._path if input is None else os.fspath(input))

    def __repr__(self):
        t = self.table
        solved, islanding = int(t["converged"].fillna(False).sum()), int(t["islanding"].sum())
        violating = int(((t["voltage_violations"] > 0) | (t["rating_violations"] > 0)).fillna(False).sum())
        return (f"<tevo.Contingencies {self._path}: {len(t)} outages, {solved} solved, "
                f"{islanding} islanding, {len(t) - solved - islanding} not converged; "
                f"{violating} with violations>")
