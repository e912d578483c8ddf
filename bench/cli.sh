#!/usr/bin/env bash
# Times the whole tevo process and the in-process solve on every bench case
# and prints the performance table (Markdown) on standard output.
#   bench/cli.sh [BUILD_DIR]     (default build-bench, a Release build made
#                                 with -DTEVO_BENCH=ON)
# Environment: TEVO_BENCH_CPU (default 0) is the one core every timing runs
# on; TEVO_BENCH_RUNS (default 30) the number of timed process runs;
# TEVO_BENCH_DIR the folder the cases run in (default a new folder in /tmp).
# The report is flushed to its disk at the end of every run, so a busy disk
# shows in the process time; a folder in /dev/shm leaves it out.
# The process time is the median of the runs (hyperfine if installed, else a
# clock around each run); peak RSS comes from /usr/bin/time -v; the solve time
# is the median of Google Benchmark's repetitions of the Solve benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-bench}" && pwd)"
cpu="${TEVO_BENCH_CPU:-0}"
runs="${TEVO_BENCH_RUNS:-30}"
tevo="$build/tevo"
bench="$build/bench/tevo_bench"
for tool in jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "cli.sh needs $tool" >&2; exit 1; }
done
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")

work="$(mktemp -d "${TEVO_BENCH_DIR:-${TMPDIR:-/tmp}}/tevo-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cases=("$root/examples/SAMPLE.PRN")
for f in "$root"/tests/data/cases/*.PRN "$root"/tests/data/slow/*.PRN; do
  [ -e "$f" ] && cases+=("$f")
done

# Median process time in milliseconds of `tevo NAME` in the work folder.
process_ms() {
  local name="$1"
  if command -v hyperfine >/dev/null; then
    # -i: a case that ends with a warning exits with status 3.
    (cd "$work" && "${pin[@]}" hyperfine -N -i --warmup 3 --runs "$runs" \
      --export-json "$work/h.json" "$tevo $name" >/dev/null 2>&1)
    jq '.results[0].median * 1000' "$work/h.json"
  else
    for _ in $(seq "$runs"); do
      local t0 t1
      t0=$(date +%s%N)
      (cd "$work" && "${pin[@]}" "$tevo" "$name" </dev/null >/dev/null 2>&1) || true
      t1=$(date +%s%N)
      echo $(((t1 - t0) / 1000))
    done | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)] / 1000}'
  fi
}

peak_rss_kib() {
  (cd "$work" && /usr/bin/time -v "$tevo" "$1" </dev/null 2>&1 >/dev/null || true) |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

"${pin[@]}" "$bench" --benchmark_filter='^Solve/' --benchmark_repetitions=9 \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_format=json > "$work/solve.json" 2>/dev/null

echo "| case | buses | links | GS sweeps | Newton steps | solve (µs) | whole process (ms) | peak RSS (MiB) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for f in "${cases[@]}"; do
  name="$(basename "$f" .PRN)"
  cp "$f" "$work/$name.PRN"
  row=$(jq -r --arg n "Solve/$name/manual_time_median" \
    '.benchmarks[] | select(.name == $n) |
     "\(.buses) | \(.links) | \(.gs_sweeps) | \(.newton_steps)\(if .warned == 1 then " (warns)" else "" end) | \(.real_time * 10 | round / 10)"' \
    "$work/solve.json")
  ms=$(process_ms "$name")
  rss=$(peak_rss_kib "$name")
  printf '| %s | %s | %.2f | %.2f |\n' "$name" "$row" "$ms" "$(echo "$rss / 1024" | bc -l)"
done
echo
echo "Median of $runs process runs and of 9 solve repetitions, pinned to core $cpu" \
  "$(command -v hyperfine >/dev/null && echo "(hyperfine)" || echo "(shell clock)")."
