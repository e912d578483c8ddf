"""The shared full cases solved from Python against the solutions the field's
reference tool gives for them (tests/data/full/README.md), as the program's
solves are held to them: from the file's voltages, with reactive limits and
from a flat start; |V| to 1e-6 p.u., angles to 1e-5 degrees, injections and
flows to 1e-6 p.u."""

import json

import numpy
import pytest

import tevo
from conftest import FULL, FULL_CASES

RUNS = {"default": {}, "qlim": {"q_limits": True}, "flat": {"flat_start": True}}


@pytest.mark.parametrize("run", RUNS)
@pytest.mark.parametrize("name", FULL_CASES)
def test_agrees_at_every_bus_and_branch(name, run):
    reference = json.loads((FULL / "solutions" / run / f"{name}.json").read_text())
    assert reference["converged"]
    result = tevo.solve(FULL / f"{name}.m", **RUNS[run])
    assert result.converged

    buses = result.buses
    expected = {bus["number"]: bus for bus in reference["buses"]}
    assert sorted(expected) == sorted(buses.index)
    numbers = list(expected)
    want = lambda key: numpy.array([expected[n][key] for n in numbers])
    got = buses.loc[numbers]
    assert numpy.max(numpy.abs(got["vm"].to_numpy() - want("vm"))) < 1e-6
    # On the circle: a bus near 180 degrees may come out on either side.
    turn = numpy.remainder(got["va_deg"].to_numpy() - want("va_deg") + 180.0, 360.0) - 180.0
    assert numpy.max(numpy.abs(turn)) < 1e-5
    for key in ("p", "q"):
        assert numpy.max(numpy.abs(got[key].to_numpy() - want(key))) < 1e-6, key
    # The arrays are the table's columns, in its order.
    assert numpy.array_equal(result.vm, buses["vm"].to_numpy())
    assert numpy.array_equal(result.va_deg, buses["va_deg"].to_numpy())

    links = {link["row"]: link for link in reference["links"]}
    assert sorted(links) == list(result.branches.index)
    rows = list(links)
    branches = result.branches.loc[rows]
    for key in ("pij", "qij", "pji", "qji"):
        reference_flows = numpy.array([links[r][key] for r in rows])
        assert numpy.max(numpy.abs(branches[key].to_numpy() - reference_flows)) < 1e-6, key
