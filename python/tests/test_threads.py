"""Threads solving at once, the interpreter's lock released in each solve:
two cases, and copies of one case that share its kept analyses, give what
the same solves give one after another."""

import math
import threading

import tevo
from conftest import FULL, solution_json


def run_together(work, arguments):
    """Runs work(argument) on a thread each, started together; their results."""
    results = [None] * len(arguments)
    failures = []
    start = threading.Barrier(len(arguments))

    def run(i):
        try:
            start.wait()
            results[i] = work(arguments[i])
        except BaseException as failure:  # reported by the main thread
            failures.append(failure)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(arguments))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures
    return results


def test_two_threads_solve_two_cases_at_once():
    names = ["case_ACTIVSg2000", "case1354pegase"]
    alone = {name: solution_json(tevo.solve(FULL / f"{name}.m", q_limits=True)) for name in names}

    def solve_often(name):
        case = tevo.load(FULL / f"{name}.m")
        return [solution_json(case.solve(q_limits=True)) for _ in range(4)]

    for name, documents in zip(names, run_together(solve_often, names)):
        assert documents == [alone[name]] * 4, name


def test_copies_of_one_case_share_its_analyses_across_threads():
    base = tevo.load(FULL / "case118.m")
    base.solve(q_limits=True)
    factors = [0.7, 0.85, 1.0, 1.15]

    def scenario(factor):
        case = base.copy()
        case.scale_loads(factor)
        return [solution_json(case.solve(q_limits=True)) for _ in range(10)]

    together = run_together(scenario, factors)
    for factor, documents in zip(factors, together):
        case = tevo.load(FULL / "case118.m")
        case.scale_loads(factor)
        assert documents == [solution_json(case.solve(q_limits=True))] * 10, factor
    # One analysis per set of bus kinds the limits gave, however many solves.
    assert base.analyses_made < 10


def test_a_case_changed_while_another_thread_solves_it():
    case = tevo.load(FULL / "case300.m")
    first = case.solve().buses
    # Buses with a load and nothing else: their injection is minus the load.
    loaded = first.index[(first["type"] == "L") & (first["p"].abs() > 0.05)]

    def solve_or_change(role):
        if role == "change":
            for _ in range(20):
                case.scale_loads(1.001)
            return None
        return [case.solve() for _ in range(10)]

    _, results = run_together(solve_or_change, ["change", "solve"])
    # Each solve saw the case at one level of the changes, whole.
    for result in results:
        assert result.converged
        ratio = (result.buses.loc[loaded, "p"] / first.loc[loaded, "p"]).to_numpy()
        level = math.log(ratio.mean()) / math.log(1.001)
        assert abs(level - round(level)) < 1e-2 and 0 <= round(level) <= 20
        assert ratio.max() - ratio.min() < 1e-5
