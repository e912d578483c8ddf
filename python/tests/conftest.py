"""What the module's tests share: the fixtures' folders, the real tevo run on
a scratch folder, and case files written with a change, as a script without
the module would write them."""

import datetime
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = pathlib.Path(os.environ["TEVO_TEST_DATA"])
FULL = DATA / "full"
EXAMPLES = pathlib.Path(os.environ["TEVO_EXAMPLES"])
TEVO = os.environ["TEVO_BINARY"]

FULL_CASES = ["case9", "case14", "case30", "case33bw", "case57", "case69", "case89pegase",
              "case118", "case300", "case1354pegase", "case_ACTIVSg2000", "case_RTS_GMLC"]


# A run stamp for comparing solves by what they solved: each solve has a
# time and an id of its own, as each run of the program has.
FIXED_RUN = {"time": datetime.datetime(2000, 1, 1), "run_id": "0" * 16}


def solution_json(result, input=None):
    """The result's JSON under one fixed run stamp."""
    return result.to_json(input=input, **FIXED_RUN)


def as_program_wrote(result, input, expected):
    """The result's JSON with the input, time and id of the program's file
    expected, the texts that tell its run."""
    run = json.loads(expected)["run"]
    return result.to_json(input=input, time=datetime.datetime.fromisoformat(run["time"]),
                          run_id=run["id"])


def run_tevo(args, cwd):
    """Runs the built tevo in cwd; (exit code, stdout, stderr)."""
    done = subprocess.run([TEVO, *args], cwd=cwd, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout, done.stderr


def program_json(tmp_path, name, text, options=()):
    """The JSON file `tevo --json OPTIONS NAME` writes for a case file of
    that text, run in tmp_path; (exit code, the file's text, stderr)."""
    (tmp_path / name).write_text(text)
    code, _, err = run_tevo(["-q", "--json", *options, name], tmp_path)
    stem = name.rsplit(".", 1)[0].upper()
    path = tmp_path / f"{stem}.JSON"
    return code, path.read_text() if path.exists() else None, err


def indented_blocks(lines, start):
    """The blocks of lines indented by four spaces after line start, in order."""
    blocks, block = [], []
    for line in lines[start:] + [""]:
        if line.startswith("    ") or (block and line == ""):
            block.append(line[4:])
        elif block:
            blocks.append("\n".join(block).rstrip("\n") + "\n")
            block = []
    return blocks


def printed_by(args):
    """What a script run from the source folder prints: (stdout without blanks
    at the ends of lines, which the pages keep none of and pandas pads its
    headers with, stderr)."""
    done = subprocess.run([sys.executable, *args], cwd=ROOT, capture_output=True, text=True,
                          check=True)
    return "\n".join(line.rstrip() for line in done.stdout.split("\n")), done.stderr


def program_message(stderr):
    """A worded stop as the program writes it (bell, line end, text, line
    end), without the bell and the line ends around it."""
    assert stderr.startswith("\a\n"), repr(stderr)
    return stderr[2:].rstrip("\n")


class MatpowerText:
    """A MATPOWER case file's text, whose tables' rows can be changed cell by
    cell as an editor would: the other bytes stay as they are."""

    def __init__(self, text):
        self.lines = text.split("\n")
        self.rows = {}
        for table in ("bus", "gen", "branch"):
            start = next(i for i, line in enumerate(self.lines)
                         if re.match(rf"\s*mpc\.{table}\s*=\s*\[", line))
            rows = []
            for i in range(start + 1, len(self.lines)):
                if self.lines[i].strip().startswith("]"):
                    break
                if self.lines[i].strip() and not self.lines[i].strip().startswith("%"):
                    rows.append(i)
            self.rows[table] = rows

    def cells(self, table, row):
        """The numbers' texts of the table's row (1-based)."""
        line = self.lines[self.rows[table][row - 1]]
        return line.split(";")[0].split()

    def set(self, table, row, column, value):
        """Sets the column (1-based) of the row (1-based) to the shortest
        text of value, which reads back to the same double."""
        cells = self.cells(table, row)
        cells[column - 1] = repr(float(value))
        self.lines[self.rows[table][row - 1]] = "\t" + "\t".join(cells) + ";"

    def text(self):
        return "\n".join(self.lines)


@pytest.fixture
def case_text():
    """Reads a case file of tests/data/full into a MatpowerText."""
    return lambda name: MatpowerText((FULL / f"{name}.m").read_text())


@pytest.fixture
def scratch_case(tmp_path):
    """Copies a fixture file into tmp_path; its path there."""
    def copy(source, name=None):
        target = tmp_path / (name or pathlib.Path(source).name)
        shutil.copyfile(source, target)
        return target
    return copy
