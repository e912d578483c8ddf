"""Scenario loops from Python against runs of the program.

    /usr/bin/python3 bench/python_bench.py BUILD_DIR [COUNT_118 [COUNT_2000]]

In one process: COUNT_118 (default 1000) solves of case118 and COUNT_2000
(default 100) of case_ACTIVSg2000, each after a change of every load to a
new level (seeded, 0.98 to 1.02 of the file's; the swing bus takes the difference), on one Case that keeps its
matrix and analyses; the same with the DataFrames of every result built;
and the same count of runs of the program on the unchanged file
(`tevo -q --json CASE.m`), and of what a script without the module does
for each scenario: write the changed case file, run the program, read its
JSON back. The cases run from a folder in /dev/shm. Times are wall-clock
per solve (median and mean), with the load average before and after.
BUILD_DIR is a Release build with the module (BUILD_DIR/python/tevo).
"""

import json
import os
import pathlib
import random
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(sys.argv[1]).resolve()
sys.path.insert(0, str(BUILD / "python"))
import tevo  # noqa: E402

TEVO = str(BUILD / "tevo")
FULL = ROOT / "tests" / "data" / "full"
COUNTS = {"case118": int(sys.argv[2]) if len(sys.argv) > 2 else 1000,
          "case_ACTIVSg2000": int(sys.argv[3]) if len(sys.argv) > 3 else 100}


def levels(count):
    draw = random.Random(21)
    return [draw.uniform(0.98, 1.02) for _ in range(count)]


def per_solve(times):
    return f"median {statistics.median(times) * 1e3:8.3f} ms, mean {statistics.mean(times) * 1e3:8.3f} ms"


def in_process(path, count, tables):
    case = tevo.load(path)
    level = 1.0
    times = []
    for target in levels(count):
        start = time.perf_counter()
        case.scale_loads(target / level)
        result = case.solve()
        assert result.converged
        lowest = result.vm.min()
        if tables:
            result.buses, result.branches, result.generators
        times.append(time.perf_counter() - start)
        level = target
    return times, case.analyses_made, lowest


def loads_rewritten(text, level):
    """The case file's text with PD and QD of every bus row times level."""
    lines = text.split("\n")
    start = next(i for i, line in enumerate(lines) if re.match(r"\s*mpc\.bus\s*=\s*\[", line))
    for i in range(start + 1, len(lines)):
        if lines[i].strip().startswith("]"):
            break
        cells = lines[i].split(";")[0].split()
        if len(cells) > 3:
            cells[2] = repr(float(cells[2]) * level)
            cells[3] = repr(float(cells[3]) * level)
            lines[i] = "\t" + "\t".join(cells) + ";"
    return "\n".join(lines)


def program_runs(path, count, rewrite, folder):
    name = path.name
    text = path.read_text()
    (folder / name).write_text(text)
    times = []
    for target in levels(count):
        start = time.perf_counter()
        if rewrite:
            (folder / name).write_text(loads_rewritten(text, target))
        subprocess.run([TEVO, "-q", "--json", name], cwd=folder, check=True)
        if rewrite:
            document = json.loads((folder / (path.stem.upper() + ".JSON")).read_text())
            assert document["solution"]["converged"]
        times.append(time.perf_counter() - start)
    return times


def threads(path, count):
    """count solves on one thread, then count/2 on each of two threads."""
    cases = [tevo.load(path), tevo.load(path)]
    start = time.perf_counter()
    for _ in range(count):
        cases[0].solve()
    alone = time.perf_counter() - start
    workers = [threading.Thread(target=lambda c=c: [c.solve() for _ in range(count // 2)])
               for c in cases]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return alone, time.perf_counter() - start


def main():
    print(f"tevo {tevo.__version__}, {os.cpu_count()} processors, "
          f"load average {os.getloadavg()[0]:.2f} at the start")
    folder = pathlib.Path(tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None))
    for name, count in COUNTS.items():
        path = FULL / f"{name}.m"
        start = time.perf_counter()
        tevo.load(path)
        print(f"{name}: load {(time.perf_counter() - start) * 1e3:.2f} ms")
        case = tevo.load(path)
        firsts, agains = [], []
        for _ in range(5):
            fresh = tevo.load(path)
            start = time.perf_counter()
            fresh.solve()
            firsts.append(time.perf_counter() - start)
            start = time.perf_counter()
            fresh.solve()
            agains.append(time.perf_counter() - start)
        print(f"  the file's case solved: first {statistics.median(firsts) * 1e3:.3f} ms "
              f"(the analysis made), again {statistics.median(agains) * 1e3:.3f} ms (median of 5)")
        times, analyses, _ = in_process(path, count, False)
        print(f"  {count} solves in process, vm read:      {per_solve(times)}; "
              f"total {sum(times):.2f} s; {analyses} analysis made")
        times, _, _ = in_process(path, count, True)
        print(f"  {count} solves in process, 3 DataFrames: {per_solve(times)}; total {sum(times):.2f} s")
        start = time.perf_counter()
        for _ in range(count // 10 or 1):
            tevo.solve(path)
        print(f"  tevo.solve(path), read each time:  {(time.perf_counter() - start) / (count // 10 or 1) * 1e3:8.3f} ms mean")
        times = program_runs(path, count, False, folder)
        print(f"  {count} runs of tevo -q --json:      {per_solve(times)}; total {sum(times):.2f} s")
        times = program_runs(path, count, True, folder)
        print(f"  {count} write + run + read JSON:     {per_solve(times)}; total {sum(times):.2f} s")
        alone, together = threads(path, max(count // 5, 2))
        print(f"  {max(count // 5, 2)} solves: {alone:.3f} s on one thread, {together:.3f} s on two")
    print(f"load average {os.getloadavg()[0]:.2f} at the end")


if __name__ == "__main__":
    main()
