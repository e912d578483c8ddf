"""to_json() is the file `tevo --json` writes, byte for byte, for case files
of both formats and the options that change the solve; and the DataFrames
hold what that file holds, key for key and double for double."""

import datetime
import json
import math
import re
import shutil

import pytest

import tevo
from conftest import as_program_wrote, DATA, FULL, program_json

RUNS = [
    ("case9.m", {}),
    ("case14.m", {"q_limits": True}),
    ("case30.m", {"flat_start": True}),
    ("case33bw.m", {}),
    ("case118.m", {"q_limits": True, "flat_start": True}),
    ("case300.m", {"q_limits": True}),
    ("case_ACTIVSg2000.m", {"q_limits": True}),
    ("case_RTS_GMLC.m", {}),
]
OPTIONS = {"q_limits": "--q-limits", "flat_start": "--flat-start"}


def fixture(name):
    return DATA / "import" / name if name.endswith(".txt") else FULL / name


@pytest.mark.parametrize("name, options", RUNS + [("ieee14cdf.txt", {"q_limits": True})])
def test_to_json_is_the_programs_file(tmp_path, name, options):
    flags = [OPTIONS[key] for key in options]
    code, expected, err = program_json(tmp_path, name, fixture(name).read_text(), flags)
    assert (code, err) == (0, "")
    result = tevo.solve(tmp_path / name, **options)
    # The program names the file as it was typed, here without a folder.
    assert as_program_wrote(result, name, expected) == expected


def test_the_default_input_is_the_path_given_to_load(tmp_path, monkeypatch):
    shutil.copyfile(FULL / "case9.m", tmp_path / "case9.m")
    monkeypatch.chdir(tmp_path)
    document = json.loads(tevo.solve("case9.m").to_json())
    assert (document["case"]["input"], document["case"]["name"]) == ("case9.m", "case9")


@pytest.mark.parametrize("name, options", RUNS[:2] + RUNS[4:5] + [("case1354pegase.m", {})])
def test_the_tables_hold_the_files_values(name, options):
    result = tevo.solve(fixture(name), **options)
    document = json.loads(result.to_json())
    for table, key in (("buses", "buses"), ("branches", "links"), ("generators", "generators")):
        frame = getattr(result, table)
        rows = document[key]
        assert [frame.index.name, *frame.columns] == list(rows[0]), table
        assert len(frame) == len(rows)
        for (index, row), expected in zip(frame.iterrows(), rows):
            assert index == expected[frame.index.name]
            for column in frame.columns:
                value, want = row[column], expected[column]
                if want is None:
                    # null: a value the file does not give, or an infinite limit.
                    assert value is None or not math.isfinite(value), (table, index, column)
                else:
                    assert value == want, (table, index, column)
    assert result.iterations == document["solution"]["newton_steps"]
    assert list(result.norm_history) == document["solution"]["history"]
    assert result.swing_buses == document["solution"]["swing_buses"]


def test_each_solve_is_stamped_as_a_run():
    case = tevo.load(FULL / "case9.m")
    before = datetime.datetime.now().replace(microsecond=0)
    first, second = case.solve(), case.solve()
    after = datetime.datetime.now()
    assert before <= first.run_time <= after
    assert re.fullmatch("[0-9a-f]{16}", first.run_id) and first.run_id != second.run_id
    # The document carries the solve's stamp unless told the program's.
    assert json.loads(first.to_json())["run"] == {"time": first.run_time.isoformat(),
                                                  "id": first.run_id}
    assert first.to_json(time=second.run_time, run_id=second.run_id) == second.to_json()
