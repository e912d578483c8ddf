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

All powers and admittances in the tables are per unit on the case's base
(result.base_mva), voltages in per unit, angles in degrees: the units and
the key names of the JSON file. The changes of a Case take the file's own
units: MW, Mvar and per unit.
"""

import datetime
import os
import warnings

import numpy
import pandas

from . import _tevo

__version__ = _tevo.__version__
__all__ = ["load", "solve", "Case", "Result", "CaseError", "NotConverged", "CaseWarning",
           "__version__"]


class CaseError(ValueError):
    """A case that cannot be read or solved as it stands.

    The message is the program's: the file, the line where there is one,
    and what is wrong ("case.m:12: branch 3 (bus 4 to 5) has zero
    impedance."). Raised by load(), and by Case.set_branch_status() for an
    outage that leaves buses without a generator to hold their voltage.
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
    if max_iterations is None:
        max_iterations = _tevo._Case.default_max_iterations
    solution = case._session.solve(bool(q_limits), bool(flat_start), float(tolerance),
                                   int(max_iterations))
    result = Result(solution, case.path)
    if not result.converged:
        warnings.warn(_no_convergence(result), NotConverged, stacklevel=2)
    return result


def _no_convergence(result):
    if result.limits_infeasible:
        return ("every generator still holding its voltage is past its reactive limit on the "
                "same side; the limits cannot all be met. The result holds the last solution.")
    steps = f"{result.iterations} Newton step" + ("" if result.iterations == 1 else "s")
    return (f"no convergence after {steps} (largest mismatch {result.mismatch:.3E} p.u.); "
            "the result holds the last iterate.")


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
