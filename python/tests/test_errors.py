"""What the module refuses: case files the program refuses, with its message
word for word; files that cannot be opened; changes and options that cannot
be; and a solve that does not converge, which warns and returns."""

import math
import warnings

import pytest

import tevo
from conftest import as_program_wrote, solution_json, DATA, EXAMPLES, program_json, program_message, run_tevo

TINY = (DATA / "import" / "tiny.m").read_text()
TINY_CDF = (DATA / "import" / "tiny_cdf.txt").read_text()
SAMPLE = (EXAMPLES / "SAMPLE.PRN").read_text()

REFUSED = {
    "short_bus_row.m": TINY.replace("\t2\t1\t50\t20\t0\t0\t1\t1\t0\t0\t1\t1.1\t0.9;",
                                    "\t2\t1\t50\t20\t0\t0\t1\t1\t0;"),
    "zero_impedance.m": TINY.replace("2\t3\t0.02\t0.2\t", "2\t3\t0\t0\t"),
    "island.m": TINY.replace("\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;",
                             "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t0;")
                    .replace("\t3\t2\t20", "\t3\t1\t20").replace("\t3\t40\t0\tInf\t-Inf\t1.01\t100\t1",
                                                                 "\t3\t40\t0\tInf\t-Inf\t1.01\t100\t0"),
    "statement.m": TINY + "for k = 1:3\nend\n",
    "shifted.txt": TINY_CDF.replace("   2 Load          0  0  0    1.0", "   2 Load          0  0  0     1.0"),
    "bad_number.prn": SAMPLE.replace("0.5   1.0528", "0,5   1.0528"),
    "swing.prn": SAMPLE.replace("1            1.05   0", "9            1.05   0"),
    "not_connected.prn": (DATA / "input" / "not_connected.PRN").read_text(),
}


@pytest.mark.parametrize("name", REFUSED)
def test_a_refused_case_has_the_programs_message(tmp_path, name):
    (tmp_path / name).write_text(REFUSED[name])
    code, _, err = run_tevo(["-q", name], tmp_path)
    assert code == 1
    with pytest.raises(tevo.CaseError) as refused:
        tevo.load(tmp_path / name)
    # The program names the file as typed, the module as given to load().
    assert str(refused.value) == program_message(err).replace(name, str(tmp_path / name))
    assert isinstance(refused.value, ValueError)


def test_a_file_of_neither_format(tmp_path):
    (tmp_path / "notes.txt").write_text("nothing to solve here\n")
    with pytest.raises(tevo.CaseError, match=r"notes\.txt: not a case file"):
        tevo.load(tmp_path / "notes.txt")


def test_a_file_that_cannot_be_opened(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        tevo.load(tmp_path / "case.m")
    assert missing.value.filename == str(tmp_path / "case.m")
    with pytest.raises(IsADirectoryError):
        tevo.solve(tmp_path)


@pytest.fixture
def tiny(tmp_path):
    (tmp_path / "tiny.m").write_text(TINY.replace("\t2\t1\t50\t20\t0\t0\t1\t1\t0\t0\t1\t1.1\t0.9;",
                                                  "\t2\t1\t50\t20\t0\t0\t1\t1\t0\t0\t1\t1.1\t0.9;\n"
                                                  "\t7\t4\t0\t0\t0\t0\t1\t1\t0\t0\t1\t1.1\t0.9;"))
    return tevo.load(tmp_path / "tiny.m")


BAD_CHANGES = [
    (lambda c: c.set_load(5, 1.0, 1.0), KeyError, "has no bus 5"),
    (lambda c: c.set_load(7, 1.0, 1.0), ValueError, "bus 7 is isolated"),
    (lambda c: c.set_load(2, math.nan, 1.0), ValueError, "P must be a finite number, not NaN"),
    (lambda c: c.scale_loads(math.inf), ValueError, "must be a finite number, not Inf"),
    (lambda c: c.set_generation(0, 10.0), IndexError, "generator rows 1 to 2, not 0"),
    (lambda c: c.set_generation(3, 10.0), IndexError, "generator rows 1 to 2, not 3"),
    (lambda c: c.set_branch_status(3, False), IndexError, "branch rows 1 to 2, not 3"),
    (lambda c: c.set_voltage_setpoint(2, 1.0), ValueError, "bus 2 has no generator in service"),
    (lambda c: c.set_voltage_setpoint(3, 0.0), ValueError, "above 0 p.u., not 0"),
    (lambda c: c.set_voltage_setpoint(9, 1.0), KeyError, "has no bus 9"),
    (lambda c: c.solve(tolerance=0.0), ValueError, "tolerance must be a finite number above 0"),
    (lambda c: c.solve(max_iterations=0), ValueError, "max_iterations must be at least 1, not 0"),
]


@pytest.mark.parametrize("change, error, text", BAD_CHANGES)
def test_a_change_that_cannot_be_is_refused_and_changes_nothing(tiny, change, error, text):
    before = solution_json(tiny.solve())
    with pytest.raises(error, match=text.replace(".", r"\.")):
        change(tiny)
    assert solution_json(tiny.solve()) == before


def test_a_branch_at_an_isolated_bus_stays_out(tmp_path):
    text = TINY.replace("\t3\t2\t20", "\t3\t4\t20").replace("1.01\t100\t1", "1.01\t100\t0")
    (tmp_path / "isolated.m").write_text(text.replace("\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t1;",
                                                      "\t2\t3\t0.02\t0.2\t0.04\t0\t0\t0\t0\t0\t0;"))
    case = tevo.load(tmp_path / "isolated.m")
    with pytest.raises(ValueError, match="joins bus 3, which is isolated"):
        case.set_branch_status(2, True)


def test_no_convergence_warns_and_returns_the_last_iterate(tmp_path):
    case = tevo.load(DATA / "full" / "case300.m")
    with pytest.warns(tevo.NotConverged, match=r"no convergence after 2 Newton steps \(largest "
                                               r"mismatch [0-9]\.[0-9]{3}E[-+][0-9]+ p\.u\.\)"):
        result = case.solve(flat_start=True, max_iterations=2)
    assert (result.converged, result.iterations, len(result.norm_history)) == (False, 2, 3)
    assert result.mismatch == result.norm_history[-1] > 1e-8
    assert len(result.buses) == 300


def test_limits_that_cannot_all_be_held(tmp_path):
    # Both generators would have to give more than 5 Mvar.
    text = TINY.replace("\t2\t1\t50\t20", "\t2\t1\t50\t60").replace("Inf\t-Inf", "5\t-5")
    code, expected, err = program_json(tmp_path, "tight.m", text, ["--q-limits"])
    assert code == 3 and "the limits cannot all be met" in err
    with pytest.warns(tevo.NotConverged, match="the limits cannot all be met"):
        result = tevo.solve(tmp_path / "tight.m", q_limits=True)
    assert (result.converged, result.limits_infeasible) == (False, True)
    assert as_program_wrote(result, "tight.m", expected) == expected


def test_a_converged_solve_does_not_warn():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert tevo.solve(DATA / "full" / "case9.m").converged
