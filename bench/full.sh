#!/usr/bin/env bash
# Times the full model on the large shared cases and on synthetic cases of
# 1,000 to 100,000 buses (bench/generate_full_case.py, seed 1), and prints
# the README's table (Markdown): the solve in-process (Google Benchmark
# median of tevo_full_bench: admittance matrix, start, Newton steps and
# factorisations, results), the whole process `tevo -q --json FILE.m`
# (hyperfine median: reading, solving, the report and the JSON written),
# and the peak RSS of that run (/usr/bin/time -v).
#   bench/full.sh [BUILD_DIR]      (default build-bench: -DTEVO_BENCH=ON, Release)
# TEVO_BENCH_CPU (default 0) is the core every timing is pinned to,
# TEVO_BENCH_REPS (default 10) the repetitions. Cases run in /dev/shm.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-bench}" && pwd)"
cpu="${TEVO_BENCH_CPU:-0}"
reps="${TEVO_BENCH_REPS:-10}"
for tool in jq hyperfine /usr/bin/time taskset python3; do
  command -v "$tool" >/dev/null || { echo "full.sh needs $tool" >&2; exit 1; }
done
pin=(taskset -c "$cpu")
work="$(mktemp -d /dev/shm/tevo-full.XXXXXX)"
trap 'rm -rf "$work"' EXIT

cases=(case300 case1354pegase case_ACTIVSg2000)
synthetic=(1000 10000 100000)
extra=""
for c in "${cases[@]}"; do cp "$root/tests/data/full/$c.m" "$work/"; done
for n in "${synthetic[@]}"; do
  python3 "$root/bench/generate_full_case.py" "$n" 1 > "$work/synthetic$n.m"
  extra+=" $work/synthetic$n.m"
done
TEVO_BENCH_EXTRA="$extra" "${pin[@]}" "$build/bench/tevo_full_bench" \
  --benchmark_filter='^solve/' --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_format=json > "$work/solve.json" 2>/dev/null

row() {  # name, file
  local name=$1 file=$2
  local q='.benchmarks[] | select(.name == $n)'
  local solve buses branches steps
  solve=$(jq -r --arg n "solve/$name""_median" "$q | .real_time" "$work/solve.json")
  buses=$(jq -r --arg n "solve/$name""_median" "$q | .buses" "$work/solve.json")
  branches=$(jq -r --arg n "solve/$name""_median" "$q | .branches" "$work/solve.json")
  steps=$(jq -r --arg n "solve/$name""_median" "$q | .steps" "$work/solve.json")
  (cd "$work" && "${pin[@]}" hyperfine -N --warmup 2 --runs "$reps" \
    --export-json "$work/h.json" "$build/tevo -q --json $file" >/dev/null 2>&1)
  local process rss
  process=$(jq '.results[0].median * 1000' "$work/h.json")
  rss=$( (cd "$work" && /usr/bin/time -v "$build/tevo" -q --json "$file" 2>&1 >/dev/null || true) |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
  printf '| %s | %d | %d | %d | %.2f | %.1f | %.1f |\n' "$(basename "$file" .m)" "$buses" \
    "$branches" "$steps" "$solve" "$process" "$(echo "$rss / 1024" | bc -l)"
}

echo "| case | buses | branches | Newton steps | solve (ms) | whole process (ms) | peak RSS (MiB) |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for c in "${cases[@]}"; do row "$c" "$c.m"; done
for n in "${synthetic[@]}"; do row "$work/synthetic$n.m" "synthetic$n.m"; done
echo
echo "Medians of $reps repetitions, pinned to core $cpu; load average $(cut -d' ' -f1-3 /proc/loadavg)."
