"""Branch outages: every in-service branch of case118 out in turn, against the
reference tool's solutions of the same outages
(tests/data/full/contingencies/case118.json); an outage that splits off
buses without a generator is refused as the program refuses such a file."""

import json

import numpy
import pytest

import tevo
from conftest import solution_json, FULL, program_json, program_message

REFERENCE = json.loads((FULL / "contingencies" / "case118.json").read_text())


def island_count(branches, out_row):
    """The islands of the branches in service with out_row out."""
    parent = {}
    def root(bus):
        parent.setdefault(bus, bus)
        while parent[bus] != bus:
            bus = parent[bus]
        return bus
    for row, branch in branches.iterrows():
        root(branch["from"]), root(branch["to"])
        if branch["status"] == 1 and row != out_row:
            parent[root(branch["from"])] = root(branch["to"])
    return len({root(bus) for bus in list(parent)})


def test_every_outage_agrees_with_the_reference():
    base = tevo.load(FULL / "case118.m")
    branches = base.solve().branches
    assert list(base.bus_numbers) == REFERENCE["bus_numbers"]
    compared, refused = 0, set()
    for outage in REFERENCE["contingencies"]:
        case = base.copy()
        try:
            case.set_branch_status(outage["row"], False)
        except tevo.CaseError:
            refused.add(outage["row"])
            continue
        result = case.solve()
        # The reference stopped at 10 steps on some; those values mean nothing.
        if not outage["converged"]:
            continue
        assert result.converged, outage["row"]
        assert result.branches.loc[outage["row"], ["status", "pij", "qji"]].tolist() == [0, 0, 0]
        assert numpy.max(numpy.abs(result.vm - outage["vm"])) < 1e-6, outage["row"]
        turn = numpy.remainder(result.va_deg - outage["va_deg"] + 180.0, 360.0) - 180.0
        assert numpy.max(numpy.abs(turn)) < 1e-5, outage["row"]
        compared += 1
    # The case has one swing bus, so every outage that splits it is refused.
    assert refused == {row for row in branches.index if island_count(branches, row) > 1}
    assert compared == sum(o["converged"] for o in REFERENCE["contingencies"])


def test_a_refused_outage_is_worded_as_the_program_and_leaves_the_case(tmp_path, case_text):
    case = tevo.load(FULL / "case118.m")
    before = solution_json(case.solve())
    text = case_text("case118")
    text.set("branch", 7, 11, 0)
    code, _, err = program_json(tmp_path, "case118.m", text.text())
    assert code == 1
    with pytest.raises(tevo.CaseError) as refused:
        case.set_branch_status(7, False)
    # The program names the file as typed; the Case, as loaded.
    assert str(refused.value) == program_message(err).replace("case118.m", str(FULL / "case118.m"))
    assert solution_json(case.solve()) == before


def test_an_outage_and_its_return_keep_the_analyses_where_the_pattern_allows():
    case = tevo.load(FULL / "case118.m")
    branches = case.solve().branches
    # A branch with a parallel one leaves the pattern as it was.
    pairs = branches.groupby([branches["from"], branches["to"]]).size()
    parallel = branches.index[(branches.set_index(["from", "to"]).index.isin(pairs[pairs > 1].index))][0]
    case.set_branch_status(parallel, False)
    case.solve()
    assert case.analyses_made == 1
    case.set_branch_status(1, False)
    case.solve()
    assert case.analyses_made == 2
    case.set_branch_status(1, True)
    case.set_branch_status(parallel, True)
    assert solution_json(case.solve()) == solution_json(tevo.solve(FULL / "case118.m"))
