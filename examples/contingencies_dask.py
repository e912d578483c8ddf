#!/usr/bin/env python3
"""An N-1 study spread over a Dask cluster: one task per slice.

Each task runs ``tevo --shard K/N`` on the case as a subprocess, on a worker
that sees the case's folder (a local cluster, or machines that share it);
then ``tevo --merge-contingencies`` joins the slices into the files that one
``tevo --contingencies`` run writes.

    python3 contingencies_dask.py --shards 8 --workers 4 cases/case_ACTIVSg2000.m
    python3 contingencies_dask.py --scheduler tcp://head:8786 --shards 64 \\
        cases/case9241pegase.m --json --q-limits

Options after the case (--json, --q-limits, --contingencies=KINDS,
--contingency-list LIST, ...) go to every tevo run. Needs Dask's
distributed package (Debian: python3-distributed).
"""

import argparse
import os
import subprocess
import sys

from distributed import Client, LocalCluster

SAVED = "Output saved in file "


def run_slice(tevo, case, index, count, options):
    """One task: slice index of count, solved on one core; its file's path."""
    folder = os.path.dirname(case) or "."
    # Not quiet: the run names the files it wrote.
    loud = [option for option in options if option not in ("-q", "--quiet")]
    command = [tevo, *loud, "--jobs", "1", "--shard", f"{index}/{count}", os.path.basename(case)]
    done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: exit {done.returncode}: {done.stderr.strip()}")
    # The slice's file is the last one the run names.
    saved = [line[len(SAVED):] for line in done.stdout.splitlines() if line.startswith(SAVED)]
    return os.path.abspath(os.path.join(folder, saved[-1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tevo", default="tevo", help="the tevo program (default: tevo on PATH)")
    parser.add_argument("--shards", type=int, default=4, help="slices of the outage list")
    parser.add_argument("--workers", type=int, default=2, help="worker processes of a local cluster")
    parser.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    parser.add_argument("case", help="the case file")
    args, options = parser.parse_known_args()
    tevo = os.path.abspath(args.tevo) if os.sep in args.tevo else args.tevo
    case = os.path.abspath(args.case)

    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    with client:
        tasks = [client.submit(run_slice, tevo, case, k, args.shards, options, pure=False)
                 for k in range(1, args.shards + 1)]
        slices = client.gather(tasks)

    # In the case's folder, as the slices were run: the files name the case so.
    folder = os.path.dirname(case)
    merge = [tevo, *options, "--merge-contingencies", os.path.basename(case),
             *(os.path.relpath(path, folder) for path in slices)]
    return subprocess.run(merge, cwd=folder).returncode


if __name__ == "__main__":
    sys.exit(main())
