#!/usr/bin/env bash
# Times tevo --large on generated meshed networks of 100 to 100,000 buses
# (1.5 links per bus, seed 1) and prints the scale table (Markdown) and the
# growth exponents from 1,000 to 100,000 buses on standard output.
#   bench/large.sh [BUILD_DIR]     (default build-bench, a Release build made
#                                   with -DTEVO_BENCH=ON)
# Environment: TEVO_BENCH_CPU (default 0) is the one core every timing runs
# on; TEVO_BENCH_REPS (default 5) the repetitions of each in-process stage
# and of each whole process. The cases run in a new folder in /dev/shm, so
# the report's flush to the disk is left out.
# Stages are Google Benchmark medians (tevo_large_bench); the whole process
# is hyperfine's median of `tevo -q --large CASE`; peak RSS comes from
# /usr/bin/time -v. The factorisation's share of the Newton time is the
# steps times one refactorisation and solve, over the Newton time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-bench}" && pwd)"
cpu="${TEVO_BENCH_CPU:-0}"
reps="${TEVO_BENCH_REPS:-5}"
for tool in jq hyperfine /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "large.sh needs $tool" >&2; exit 1; }
done
pin=(taskset -c "$cpu")
work="$(mktemp -d /dev/shm/tevo-large.XXXXXX)"
trap 'rm -rf "$work"' EXIT
sizes=(100 1000 10000 100000)

"${pin[@]}" "$build/bench/tevo_large_bench" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 \
  --benchmark_format=json > "$work/stages.json" 2>/dev/null
median() {  # median real time of stage/size, in ms
  jq -r --arg n "$1/$2/manual_time_median" \
    '.benchmarks[] | select(.name == $n) | .real_time' "$work/stages.json"
}
counter() {
  jq -r --arg n "Whole/$2/manual_time_median" \
    --arg c "$1" '.benchmarks[] | select(.name == $n) | .[$c]' "$work/stages.json"
}

declare -A whole_ms newton_ms process_ms
echo "| buses | links | GS sweeps | Newton steps | read (ms) | start (ms) | Newton (ms) | factorisation share | results (ms) | report (ms) | in-process (ms) | whole process (ms) | peak RSS (MiB) |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for n in "${sizes[@]}"; do
  "$build/bench/generate_meshed" "$n" 1 "$work/M$n.PRN" >/dev/null
  (cd "$work" && "${pin[@]}" hyperfine -N --warmup 1 --runs "$reps" -i \
    --export-json "$work/h$n.json" "$build/tevo -q --large M$n" >/dev/null 2>&1)
  process_ms[$n]=$(jq '.results[0].median * 1000' "$work/h$n.json")
  rss=$( (cd "$work" && /usr/bin/time -v "$build/tevo" -q --large "M$n" 2>&1 >/dev/null || true) |
    awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')
  steps=$(counter newton_steps "$n")
  newton_ms[$n]=$(median Newton "$n")
  whole_ms[$n]=$(median Whole "$n")
  share=$(echo "$steps * $(median Factorise "$n") / ${newton_ms[$n]} * 100" | bc -l)
  printf '| %d | %d | %d | %d | %.1f | %.1f | %.1f | %.0f %% | %.1f | %.1f | %.1f | %.1f | %.1f |\n' \
    "$n" "$(counter links "$n")" "$(counter gs_sweeps "$n")" "$steps" "$(median Read "$n")" \
    "$(median GaussSeidel "$n")" "${newton_ms[$n]}" "$share" "$(median Results "$n")" \
    "$(median Report "$n")" "${whole_ms[$n]}" "${process_ms[$n]}" "$(echo "$rss / 1024" | bc -l)"
done
echo
exponent() { echo "l($2 / $1) / l(100)" | bc -l; }
printf 'Growth from 1,000 to 100,000 buses: n^%.2f in-process, n^%.2f whole process, n^%.2f Newton.\n' \
  "$(exponent "${whole_ms[1000]}" "${whole_ms[100000]}")" \
  "$(exponent "${process_ms[1000]}" "${process_ms[100000]}")" \
  "$(exponent "${newton_ms[1000]}" "${newton_ms[100000]}")"
echo "Medians of $reps repetitions, pinned to core $cpu."
