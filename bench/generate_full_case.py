#!/usr/bin/env python3
"""A seeded synthetic MATPOWER case of any size, for the full model's scale
series: clusters of 25 buses (a random tree plus a few more lines each) on a
square grid of clusters joined by transformers with off-nominal taps, a
generator with reactive limits at every third bus supplying the loads near
it, shunts at every tenth bus, ratings on every branch. The same size and
seed give the same file.

    bench/generate_full_case.py BUSES SEED > case.m
"""
import math
import random
import sys


def main():
    n, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    cluster = 25
    clusters = (n + cluster - 1) // cluster
    side = max(1, math.ceil(math.sqrt(clusters)))
    buses, gens, branches = [], [], []
    for b in range(1, n + 1):
        btype = 1
        pd = round(rng.uniform(5, 25), 3)
        qd = round(pd * rng.uniform(0.1, 0.4), 3)
        bs = 10.0 if b % 10 == 0 else 0.0
        if b % 3 == 0:
            btype = 2
        buses.append([b, btype, pd, qd, 0, bs, 1, 1.0, 0, 230 if b % 50 else 345, 1, 1.1, 0.9])
    buses[0][1] = 3
    # Each generator supplies the two buses before it and itself.
    for b in range(1, n + 1):
        if buses[b - 1][1] in (2, 3):
            local = sum(buses[k][2] for k in range(max(0, b - 3), b))
            pg = round(local * rng.uniform(0.99, 1.01), 3)
            qmax = round(local * 0.6, 3)
            gens.append([b, pg, 0, qmax, -qmax / 2, round(rng.uniform(1.0, 1.02), 4),
                         100, 1, pg * 2, 0])
    def line(f, t, length):
        r = round(0.002 * length, 5)
        x = round(0.02 * length, 5)
        return [f, t, r, x, round(0.004 * length, 5), 250, 250, 250, 0, 0, 1]
    for c in range(clusters):
        first = c * cluster + 1
        last = min(n, first + cluster - 1)
        members = list(range(first, last + 1))
        for i, b in enumerate(members[1:], 1):
            branches.append(line(rng.choice(members[:i]), b, rng.uniform(0.5, 2)))
        for _ in range(len(members) // 3):
            f, t = rng.sample(members, 2) if len(members) > 1 else (first, first)
            if f != t:
                branches.append(line(min(f, t), max(f, t), rng.uniform(0.5, 2)))
        row, col = divmod(c, side)
        for other in ((row, col + 1), (row + 1, col)):
            oc = other[0] * side + other[1]
            if other[1] < side and oc < clusters:
                f = rng.randint(first, last)
                t = rng.randint(oc * cluster + 1, min(n, oc * cluster + cluster))
                tap = round(rng.uniform(0.97, 1.03), 4)
                branches.append([f, t, 0.0005, 0.01, 0, 500, 500, 500, tap, 0, 1])
    out = sys.stdout
    out.write("function mpc = synthetic%d\n" % n)
    out.write("%% Synthetic case of %d buses, seed %d (bench/generate_full_case.py)\n" % (n, seed))
    out.write("mpc.version = '2';\nmpc.baseMVA = 100;\nmpc.bus = [\n")
    for r in buses:
        out.write("\t" + "\t".join(str(v) for v in r) + ";\n")
    out.write("];\nmpc.gen = [\n")
    for r in gens:
        out.write("\t" + "\t".join(str(v) for v in r) + ";\n")
    out.write("];\nmpc.branch = [\n")
    for r in branches:
        out.write("\t" + "\t".join(str(v) for v in r) + ";\n")
    out.write("];\n")


main()
