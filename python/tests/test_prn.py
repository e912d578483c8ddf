"""A .PRN table loaded and solved by the full model: its buses and links, one
unlimited generator per generator bus and at the swing bus. It agrees with
the independent solutions of the reference cases, and with the program's
own solve of the same table (tevo --json CASE, the format's algorithm) to
the tolerances of the two iterations."""

import json
import shutil

import numpy
import pytest

import tevo
from conftest import DATA, EXAMPLES, run_tevo

CASES = sorted(p.stem for p in (DATA / "cases").glob("*.PRN"))


def table(path):
    return EXAMPLES / "SAMPLE.PRN" if path == "SAMPLE" else DATA / "cases" / f"{path}.PRN"


@pytest.mark.parametrize("name", CASES + ["SAMPLE"])
def test_agrees_with_the_independent_solution_and_the_program(tmp_path, name):
    shutil.copyfile(table(name), tmp_path / f"{name}.PRN")
    result = tevo.solve(tmp_path / f"{name}.PRN")
    assert result.converged
    buses, branches = result.buses, result.branches

    reference = json.loads((DATA / "cases" / f"{name}.json").read_text())
    assert list(buses.index) == [b["k"] for b in reference["buses"]]
    assert list(buses["name"]) == [b["name"] for b in reference["buses"]]
    assert list(buses["type"]) == [b["type"] for b in reference["buses"]]
    for key, ref_key, tolerance in (("vm", "Vm", 1e-6), ("va_deg", "Va", 1e-5), ("p", "P", 1e-6),
                                    ("q", "Q", 1e-6)):
        want = numpy.array([b[ref_key] for b in reference["buses"]])
        assert numpy.max(numpy.abs(buses[key].to_numpy() - want)) < tolerance, key
    for key in ("pij", "qij", "pji", "qji"):
        want = numpy.array([link[key.capitalize()] for link in reference["links"]])
        assert numpy.max(numpy.abs(branches[key].to_numpy() - want)) < 1e-6, key
    assert list(branches["from"]) == [link["i"] for link in reference["links"]]

    # The program's solve of the table: Gauss-Seidel and its own Newton
    # iteration to its own norm, the same network.
    code, _, _ = run_tevo(["-q", "--json", name], tmp_path)
    assert code == 0
    program = json.loads((tmp_path / f"{name.upper()}.JSON").read_text())
    for key, tolerance in (("vm", 1e-8), ("va_deg", 1e-6), ("p", 1e-7), ("q", 1e-7)):
        want = numpy.array([b[key] for b in program["buses"]])
        assert numpy.max(numpy.abs(buses[key].to_numpy() - want)) < tolerance, key
    for key in ("pij", "qij", "pji", "qji"):
        want = numpy.array([link[key] for link in program["links"]])
        assert numpy.max(numpy.abs(branches[key].to_numpy() - want)) < 1e-7, key


def test_generators_and_limits_of_a_table():
    result = tevo.solve(EXAMPLES / "SAMPLE.PRN")
    generators = result.generators
    assert list(generators["bus"]) == [1, 2, 3]
    assert (generators["qmin"] == -numpy.inf).all() and (generators["qmax"] == numpy.inf).all()
    # A generator bus's output is its row's P; the swing bus's, the solve's.
    assert list(generators["pg"])[1:] == [0.5, 0.6]
    assert generators.loc[1, "pg"] == pytest.approx(result.buses.loc[1, "p"], abs=1e-12)
    assert result.buses[["vmin", "vmax", "base_kv"]].isna().all().all()
    assert result.swing_buses == [1]


def test_the_readers_warnings_come_as_case_warnings(tmp_path):
    shutil.copyfile(DATA / "input" / "bus_types.PRN", tmp_path / "bus_types.prn")
    code, _, err = run_tevo(["-q", "bus_types.prn"], tmp_path)
    assert code == 0
    with pytest.warns(tevo.CaseWarning) as caught:
        case = tevo.load(tmp_path / "bus_types.prn")
    expected = err.replace("bus_types.prn", str(tmp_path / "bus_types.prn")).splitlines()
    assert [str(w.message) for w in caught] == expected and len(expected) == 2
    result = case.solve()
    assert list(result.buses["type"]) == ["S", "G", "L", "L", "L", "L"]


def test_a_table_is_changed_as_a_case_file_is():
    case = tevo.load(EXAMPLES / "SAMPLE.PRN")
    base = case.solve()
    case.set_load(4, 100.0, 50.0)
    case.set_voltage_setpoint(2, 1.04)
    changed = case.solve()
    assert changed.buses.loc[4, "p"] == pytest.approx(-1.0, abs=1e-9)
    assert changed.buses.loc[2, "vm"] == 1.04
    assert changed.buses.loc[1, "p"] > base.buses.loc[1, "p"] + 0.25
