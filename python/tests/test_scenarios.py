"""Scenarios run on a Case give what the program gives on a file stating each
scenario: the same JSON, byte for byte, and so the same answers. The Case
is changed in place and solved on the analysis it already holds."""

import pytest

import tevo
from conftest import as_program_wrote, solution_json, FULL, program_json

PD, QD = 3, 4          # bus table columns
GEN_BUS, PG, VG = 1, 2, 6
BR_STATUS = 11


def test_a_loop_over_load_levels(tmp_path, case_text):
    case = tevo.load(FULL / "case118.m")
    text = case_text("case118")
    loads = [(float(text.cells("bus", r)[PD - 1]), float(text.cells("bus", r)[QD - 1]))
             for r in range(1, len(text.rows["bus"]) + 1)]
    for factor in (0.8, 1.1, 1.25, 1.05):
        case.scale_loads(factor)
        # Each level multiplies the loads as they stand, as the Case does.
        loads = [(p * factor, q * factor) for p, q in loads]
        for row, (p, q) in enumerate(loads, start=1):
            text.set("bus", row, PD, p)
            text.set("bus", row, QD, q)
        code, expected, _ = program_json(tmp_path, "case118.m", text.text())
        assert code == 0
        assert as_program_wrote(case.solve(), "case118.m", expected) == expected, factor
    assert case.analyses_made == 1


def set_load(case, text):
    case.set_load(59, 310.5, 120.0)
    text.set("bus", 59, PD, 310.5)
    text.set("bus", 59, QD, 120.0)


def set_generation(case, text):
    case.set_generation(5, 380.25)
    text.set("gen", 5, PG, 380.25)


def set_voltage_setpoint(case, text):
    case.set_voltage_setpoint(10, 1.0125)
    for row in range(1, len(text.rows["gen"]) + 1):
        if int(float(text.cells("gen", row)[GEN_BUS - 1])) == 10:
            text.set("gen", row, VG, 1.0125)


def branch_outage(case, text):
    case.set_branch_status(8, False)
    text.set("branch", 8, BR_STATUS, 0)


def all_of_them(case, text):
    for change in (set_load, set_generation, set_voltage_setpoint, branch_outage):
        change(case, text)


@pytest.mark.parametrize("options", [{}, {"q_limits": True}], ids=["plain", "q_limits"])
@pytest.mark.parametrize("change", [set_load, set_generation, set_voltage_setpoint,
                                    branch_outage, all_of_them])
def test_a_change_is_a_file_stating_it(tmp_path, case_text, change, options):
    base = tevo.load(FULL / "case118.m")
    base.solve(**options)
    case = base.copy()
    text = case_text("case118")
    change(case, text)
    flags = ["--q-limits"] if options else []
    code, expected, _ = program_json(tmp_path, "case118.m", text.text(), flags)
    assert code == 0
    assert as_program_wrote(case.solve(**options), "case118.m", expected) == expected
    # The copy was changed, not the case it came from.
    assert solution_json(base.solve(**options)) == \
        solution_json(tevo.solve(FULL / "case118.m", **options))


def test_a_voltage_set_point_at_a_bus_of_several_generators(tmp_path, case_text):
    case = tevo.load(FULL / "case_RTS_GMLC.m")
    text = case_text("case_RTS_GMLC")
    generators = case.solve().generators
    bus = generators["bus"].value_counts().idxmax()
    assert (generators["bus"] == bus).sum() > 1
    case.set_voltage_setpoint(bus, 1.0321)
    for row in generators.index[generators["bus"] == bus]:
        text.set("gen", row, VG, 1.0321)
    code, expected, _ = program_json(tmp_path, "case_RTS_GMLC.m", text.text(), ["--q-limits"])
    assert code == 0
    result = case.solve(q_limits=True)
    assert as_program_wrote(result, "case_RTS_GMLC.m", expected) == expected


def test_a_result_keeps_the_case_as_it_was_solved():
    case = tevo.load(FULL / "case30.m")
    before = case.solve()
    document = solution_json(before)
    case.scale_loads(1.3)
    case.set_branch_status(1, False)
    after = case.solve()
    assert solution_json(before) == document
    assert solution_json(after) != document
