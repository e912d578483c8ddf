#!/usr/bin/env bash
# Compares the full model's voltages of two builds on every case of
# tests/data/full, from the file's voltages, flat and with reactive limits:
# the largest |V| difference (p.u.) and angle difference (radians) per run.
#   bench/compare_builds.sh OLD_BUILD NEW_BUILD
set -euo pipefail
old=$(realpath "$1")/bench/full_voltages new=$(realpath "$2")/bench/full_voltages
cd "$(dirname "$0")/../tests/data/full"
for file in *.m; do
  for run in default flat qlim; do
    paste -d' ' <("$old" "$file" "$run") <("$new" "$file" "$run") | awk -v name="$file $run" '
      NR == 1 { if ($2 != $6) print name ": converged " $2 " against " $6; next }
      { dv = $2 - $5; if (dv < 0) dv = -dv; da = $3 - $6; if (da < 0) da = -da
        if (dv > mv) mv = dv; if (da > ma) ma = da }
      END { printf "%-28s max |dV| %.3g  max |dA| %.3g\n", name, mv, ma }'
  done
done
