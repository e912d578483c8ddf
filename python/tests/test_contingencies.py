"""The N-1 study from Python: its table is the program's
CASE-CONTINGENCIES.CSV, cell for cell and on any number of threads, and its
lists the program's JSON; the full result of an outage agrees with the
reference tool's solutions of case118's outages and with the program's
solve of a file stating the outage; what the study cannot take is refused
in words that name it."""

import csv
import json
import math
import threading
import warnings

import numpy
import pandas
import pytest

import tevo
from conftest import FULL, program_json, run_tevo, solution_json

REFERENCE = json.loads((FULL / "contingencies" / "case118.json").read_text())

PD, QD = 3, 4   # bus table columns
GEN_STATUS = 8


def scale_loads(case, text, factor):
    case.scale_loads(factor)
    for row in range(1, len(text.rows["bus"]) + 1):
        for column in (PD, QD):
            text.set("bus", row, column, float(text.cells("bus", row)[column - 1]) * factor)


def branch_out(case, text, row):
    case.set_branch_status(row, False)
    text.set("branch", row, 11, 0)


LIST = "# a list file, as a script lists the same outages\nbranch 3\ngenerator 2\nbranch 3\nbranch 40\n"

# (case, the program's options, contingencies()' arguments, a change made to
# the Case and to the file alike, or None)
STUDIES = {
    "every branch, one thread": ("case118", ["--contingencies"], {"jobs": 1}, None),
    "every branch, four threads": ("case118", ["--contingencies"], {"jobs": 4}, None),
    "every branch, every core": ("case118", ["--contingencies"], {}, None),
    "loads at 1.5, some not converged": ("case118", ["--contingencies"], {"jobs": 2},
                                         lambda case, text: scale_loads(case, text, 1.5)),
    "a branch out beforehand": ("case118", ["--contingencies=branches,generators"],
                                {"rows": "branches,generators", "jobs": 2},
                                lambda case, text: branch_out(case, text, 21)),
    "ratings, generators, limits": ("case30", ["--contingencies=branches,generators", "--q-limits"],
                                    {"rows": "generators,branches", "q_limits": True}, None),
    "generators alone, flat start": ("case_RTS_GMLC", ["--contingencies=generators", "--flat-start"],
                                     {"rows": "generators", "flat_start": True, "jobs": 3}, None),
    "a list": ("case_RTS_GMLC", ["--contingency-list", "outages.txt"],
               {"rows": [3, ("generator", 2), numpy.int64(3), ("branch", 40)]}, None),
    "a radial feeder": ("case33bw", ["--contingencies=branches,generators"],
                        {"rows": "branches,generators"}, None),
}


def run_study(tmp_path, case_text, name, options, arguments, change):
    """The study in the module and the program's run of it: (study, CSV
    text, JSON text, the program's stdout)."""
    case = tevo.load(FULL / f"{name}.m")
    text = case_text(name)
    if change is not None:
        change(case, text)
    (tmp_path / f"{name}.m").write_text(text.text())
    (tmp_path / "outages.txt").write_text(LIST)
    code, out, err = run_tevo([*options, "--json", f"{name}.m"], tmp_path)
    assert (code, err) == (0, ""), err
    stem = tmp_path / name.upper()
    with open(f"{stem}-CONTINGENCIES.CSV", newline="") as written:
        csv_text = written.read()
    json_text = (tmp_path / f"{name.upper()}-CONTINGENCIES.JSON").read_text()
    return tevo.contingencies(case, **arguments), csv_text, json_text, out


def csv_cells(text):
    """The CSV's rows as {column: [value or None]}: the file's words read as
    the types of the table (true/false, integers, reals)."""
    assert text.endswith("\r\n") and "\n" not in text.replace("\r\n", "")
    header, *rows = csv.reader(text.split("\r\n")[:-1])
    def value(word):
        if word in ("", "true", "false"):
            return {"": None, "true": True, "false": False}[word]
        try:
            return int(word)
        except ValueError:
            return word if word.isalpha() else float(word)
    return {key: [value(row[c]) for row in rows] for c, key in enumerate(header)}


def cells(column):
    """A DataFrame column as plain values, None for NA and NaN."""
    return [None if (v is pandas.NA or (isinstance(v, float) and math.isnan(v))) else v
            for v in column.astype(object).tolist()]


@pytest.mark.parametrize("label", STUDIES)
def test_the_table_is_the_programs_csv(tmp_path, case_text, label):
    name, options, arguments, change = STUDIES[label]
    study, csv_text, json_text, out = run_study(tmp_path, case_text, name, options, arguments, change)
    assert study.to_csv() == csv_text
    assert study.to_json(input=f"{name}.m") == json_text
    expected = csv_cells(csv_text)
    assert list(study.table.columns) == list(expected)
    assert list(study.table.index) == list(range(len(expected["kind"])))
    for key, values in expected.items():
        assert cells(study.table[key]) == values, key
    # The counts the program prints.
    counts = next(line for line in out.split("\n") if " solved, " in line)
    assert repr(study).endswith(counts.removeprefix("Contingencies:") + ">")


# The studies whose lists are compared, and the lists each must have.
LISTED = {"ratings, generators, limits": ["voltage_violations", "rating_violations", "cut_off_buses"],
          "a radial feeder": ["cut_off_buses"],
          "loads at 1.5, some not converged": ["voltage_violations", "cut_off_buses"]}


@pytest.mark.parametrize("label", LISTED)
def test_the_lists_are_the_programs_json(tmp_path, case_text, label):
    name, options, arguments, change = STUDIES[label]
    study, _, json_text, _ = run_study(tmp_path, case_text, name, options, arguments, change)
    rows = json.loads(json_text)["contingencies"]
    # The JSON's keys of each item, as the table names them.
    lists = {"voltage_violations": {"bus": "bus", "vm": "vm", "vmin": "vmin", "vmax": "vmax"},
             "rating_violations": {"row": "branch", "loading": "loading"},
             "cut_off_buses": None}
    for key, columns in lists.items():
        expected = []
        for position, row in enumerate(rows):
            for item in row[key]:
                outage = {"outage": position, "kind": row["kind"], "row": row["row"]}
                expected.append({**outage, **({"bus": item} if columns is None else
                                              {columns[k]: v for k, v in item.items()})})
        table = getattr(study, key)
        assert table.reset_index().to_dict("records") == expected, key
        assert len(table) > 0 or key not in LISTED[label], key


def test_a_list_of_outages_keeps_its_order_and_repeats():
    study = tevo.contingencies(FULL / "case14.m", rows=[("generator", 2), 5, 1, 5])
    table = study.table
    assert table[["kind", "row", "from"]].values.tolist() == [
        ["generator", 2, 2], ["branch", 5, 2], ["branch", 1, 1], ["branch", 5, 2]]
    assert table.loc[1].equals(table.loc[3].rename(1))
    assert table["to"].isna().tolist() == [True, False, False, False]


def test_the_full_result_of_each_outage_agrees_with_the_reference():
    case = tevo.load(FULL / "case118.m")
    study = tevo.contingencies(case, jobs=2)
    assert list(case.bus_numbers) == REFERENCE["bus_numbers"]
    table = study.table.set_index("row")
    compared = 0
    for outage in REFERENCE["contingencies"]:
        row = outage["row"]
        if table.loc[row, "islanding"]:
            continue
        result = study.result(row)
        assert result.converged == table.loc[row, "converged"], row
        # The reference stopped at 10 steps on some; those values mean nothing.
        if not outage["converged"]:
            continue
        assert numpy.max(numpy.abs(result.vm - outage["vm"])) < 1e-6, row
        turn = numpy.remainder(result.va_deg - outage["va_deg"] + 180.0, 360.0) - 180.0
        assert numpy.max(numpy.abs(turn)) < 1e-5, row
        branch = result.branches.loc[row]
        assert branch[["status", "pij", "qij", "pji", "qji"]].tolist() == [0, 0, 0, 0, 0], row
        assert result.vm.min() == pytest.approx(table.loc[row, "min_vm"], abs=1e-9)
        compared += 1
    assert compared == sum(o["converged"] for o in REFERENCE["contingencies"]) == 177
    # Asked again, the same result.
    assert study.result(("branch", 1)) is study.result(1)


# (case, outage, q_limits): a generator bus left a load bus, the swing's only
# generator out (bus 2 takes the swing), a generator at a bus that keeps
# others, a branch out under the reactive limits' rounds.
AGAINST_THE_PROGRAM = [
    ("case14", ("generator", 3), False),
    ("case14", ("generator", 1), False),
    ("case_RTS_GMLC", ("generator", 2), False),
    ("case118", ("branch", 50), True),
    ("case118", ("generator", 5), True),
]


@pytest.mark.parametrize("name, outage, q_limits", AGAINST_THE_PROGRAM)
def test_the_full_result_of_an_outage_is_the_file_without_the_element(
        tmp_path, case_text, name, outage, q_limits):
    kind, row = outage
    text = case_text(name)
    if kind == "generator":
        text.set("gen", row, GEN_STATUS, 0)
    else:
        text.set("branch", row, 11, 0)
    code, expected, err = program_json(tmp_path, f"{name}.m", text.text(),
                                       ["--q-limits"] if q_limits else [])
    assert code == 0, err
    expected = json.loads(expected)
    study = tevo.contingencies(FULL / f"{name}.m", rows=[outage], q_limits=q_limits)
    result = study.result(outage)
    assert result.converged and study.table.loc[0, "converged"]
    assert result.swing_buses == expected["solution"]["swing_buses"]
    buses = result.buses
    assert buses["type"].tolist() == [b["type"] for b in expected["buses"]]
    assert numpy.max(numpy.abs(buses["vm"] - [b["vm"] for b in expected["buses"]])) < 1e-7
    for key in ("p", "q"):
        assert numpy.max(numpy.abs(buses[key] - [b[key] for b in expected["buses"]])) < 1e-6, key
    # The swing may hold another angle: the study keeps the base case's.
    assert buses.loc[result.swing_buses[0], "va_deg"] == study.base.buses.loc[result.swing_buses[0],
                                                                              "va_deg"]
    swing = buses.index.get_loc(result.swing_buses[0])
    angles = buses["va_deg"] - buses["va_deg"].iloc[swing]
    program = numpy.array([b["va_deg"] for b in expected["buses"]])
    assert numpy.max(numpy.abs(angles - (program - program[swing]))) < 1e-5
    links = result.branches
    assert links["status"].tolist() == [b["status"] for b in expected["links"]]
    for key in ("pij", "qij", "pji", "qji"):
        assert numpy.max(numpy.abs(links[key] - [b[key] for b in expected["links"]])) < 1e-6, key
    generators = result.generators
    assert generators["status"].tolist() == [g["status"] for g in expected["generators"]]
    assert generators["at_limit"].tolist() == [g["at_limit"] for g in expected["generators"]]
    assert numpy.max(numpy.abs(generators["qg"] - [g["qg"] for g in expected["generators"]])) < 1e-6


def test_outages_the_study_does_not_solve_have_no_result():
    study = tevo.contingencies(FULL / "case118.m", rows=[7, ("branch", 1)])
    with pytest.raises(tevo.CaseError, match=r"case118\.m: branch 7 \(bus 8 to 9\) splits the "
                                             r"network: it cuts off buses 9 and 10 from the swing "
                                             r"bus, and the study solves no outage that islands"):
        study.result(("branch", 7))
    assert study.cut_off_buses["bus"].tolist() == [9, 10]
    feeder = tevo.contingencies(FULL / "case33bw.m", rows=[("generator", 1), 32, 2])
    assert feeder.table["converged"].tolist()[:1] == [False]
    with pytest.raises(tevo.CaseError, match=r"generator 1 \(bus 1\) is the last generator of its "
                                             r"island: without it nothing holds"):
        feeder.result(("generator", 1))
    # Past five buses cut off, the rest are counted.
    cut = feeder.cut_off_buses.loc[2, "bus"].tolist()
    assert len(cut) > 6
    named = ", ".join(str(bus) for bus in cut[:5])
    with pytest.raises(tevo.CaseError, match=rf"cuts off buses {named} and {len(cut) - 5} others "
                                             r"from the swing bus"):
        feeder.result(2)


def test_an_outage_that_does_not_converge_warns_and_returns_its_last_iterate(case_text):
    case = tevo.load(FULL / "case118.m")
    case.scale_loads(1.5)
    study = tevo.contingencies(case, jobs=2)
    failed = study.table[~study.table["islanding"] & ~study.table["converged"].fillna(True)]
    assert len(failed) == 3
    row = int(failed["row"].iloc[0])
    with pytest.warns(tevo.NotConverged, match=rf"branch {row} out: no convergence after 50 Newton "
                                               r"steps \(largest mismatch"):
        result = study.result(row)
    assert not result.converged and result.iterations == 50


def test_the_study_takes_the_case_as_it_stands_and_leaves_it():
    case = tevo.load(FULL / "case118.m")
    case.set_branch_status(21, False)
    before = solution_json(case.solve())
    study = case.contingencies(rows="branches")
    assert len(study.table) == 185 and 21 not in study.table["row"].tolist()
    # An outage's result has the case's own change too.
    assert study.result(22).branches.loc[[21, 22], "status"].tolist() == [0, 0]
    assert solution_json(case.solve()) == before


BAD_ROWS = [
    ([("branch", 0)], IndexError, "rows[0]: branch 0 is not a row of the case's branch table "
                                  "(rows 1 to 186)."),
    ([1, 187], IndexError, "rows[1]: branch 187 is not a row of the case's branch table"),
    ([("generator", 55)], IndexError, "rows[0]: generator 55 is not a row of the case's generator "
                                      "table (rows 1 to 54)."),
    ([1, ("bus", 3)], ValueError, "rows[1]: an outage is of a \"branch\" or a \"generator\", "
                                  "not of 'bus'."),
    ([("branch", 2.0)], TypeError, "rows[0]: an outage is a branch's row or a pair such as "
                                   "(\"generator\", 3), not ('branch', 2.0)."),
    ([True], TypeError, "rows[0]: an outage is a branch's row"),
    (["branch 7"], TypeError, "rows[0]: an outage is a branch's row"),
    ([("branch", 7, 8)], TypeError, "rows[0]: an outage is a branch's row"),
    ([["branch", -1]], IndexError, "rows[0]: branch -1 is not a row of the case's branch table"),
    ([], ValueError, "rows names no outage."),
    ("lines", ValueError, "rows takes \"branches\", \"generators\" or both "
                          "(\"branches,generators\"), or a list of outages, not 'lines'."),
    ("branches,", ValueError, "not 'branches,'."),
    (("branch", 7), TypeError, "one outage goes in a list, [('branch', 7)]."),
    ({1, 2}, TypeError, "rows is a list of outages in the order of the table; a set has no order."),
    (7, TypeError, "rows is None, a text of kinds or a list of outages, not 7."),
    ([("generator", 2**31)], IndexError, "rows[0]: generator 2147483648 is not a row of the "
                                         "case's generator table."),
]


@pytest.mark.parametrize("rows, error, text", BAD_ROWS)
def test_rows_that_are_no_outages_are_refused(rows, error, text):
    case = tevo.load(FULL / "case118.m")
    with pytest.raises(error) as refused:
        tevo.contingencies(case, rows=rows)
    assert text in str(refused.value)


def test_an_element_already_out_and_other_refusals():
    case = tevo.load(FULL / "case118.m")
    case.set_branch_status(21, False)
    with pytest.raises(ValueError, match=r"^rows\[1\]: branch 21 is out of service in the case; "
                                         r"only one in service can be taken out\.$"):
        tevo.contingencies(case, rows=[20, 21])
    study = tevo.contingencies(case, rows=[20])
    with pytest.raises(ValueError, match=r"^branch 21 is out of service in the case"):
        study.result(21)
    with pytest.raises(IndexError, match=r"^generator 0 is not a row of the case's generator table"):
        study.result(("generator", 0))
    with pytest.raises(TypeError, match=r"^outage: an outage is a branch's row"):
        study.result("branch 20")
    for jobs, error, text in [(0, ValueError, "jobs takes a number of threads from 1 to 1024, not 0."),
                              (1025, ValueError, "not 1025."), (1.5, TypeError, "not 1.5."),
                              (True, TypeError, "not True.")]:
        with pytest.raises(error, match=text.replace(".", r"\.")):
            tevo.contingencies(case, rows=[20], jobs=jobs)


def test_a_base_case_that_does_not_converge_studies_nothing():
    with pytest.raises(tevo.CaseError, match=r"case300\.m: the base case did not converge \(no "
                                             r"convergence after 2 Newton steps \(largest mismatch "
                                             r"[0-9.]+E[-+][0-9]+ p\.u\.\)\), so no outage is "
                                             r"studied\.$"):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            tevo.contingencies(FULL / "case300.m", flat_start=True, max_iterations=2)


def test_threads_ask_one_study_for_results_at_once():
    study = tevo.contingencies(FULL / "case300.m", rows="branches,generators")
    solved = study.table[study.table["converged"].fillna(False)]
    outages = list(zip(solved["kind"], solved["row"]))[:40]
    alone = {o: tevo.contingencies(FULL / "case300.m", rows=[o]).result(o).vm for o in outages}
    found, failures = {}, []
    start = threading.Barrier(4)

    def ask(part):
        try:
            start.wait()
            for o in outages[part::4]:
                found[o] = study.result(o).vm
        except BaseException as failure:  # reported by the main thread
            failures.append(failure)

    threads = [threading.Thread(target=ask, args=(part,)) for part in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures
    assert all(numpy.array_equal(found[o], alone[o]) for o in outages)
