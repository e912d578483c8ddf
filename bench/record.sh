#!/usr/bin/env bash
# Records what a build produces on every fixture and on a corpus of generated
# networks, for comparing two builds with `diff -r`. The golden runs in ctest
# already pin the printed bytes of the fixtures and of 200 generated networks;
# this adds what they cannot see: every table of the in-process solve in
# hexadecimal (the bits the report's rounding hides), on a corpus of any size
# (2000 networks by default), beside the runs' .SOL, standard output, standard
# error and exit code (from tevo_fixed_clock, so the headings match). An
# optimisation must leave two recordings identical.
#   bench/record.sh BUILD_DIR OUT_DIR [CORPUS_COUNT]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
out="$2"
count="${3:-2000}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

inputs="$out/inputs"
rm -rf "$inputs" "$out/runs" "$out/tables" "$out/sample_edits"
mkdir -p "$inputs/fixtures" "$out/runs" "$out/tables"
cp "$root/examples/SAMPLE.PRN" "$inputs/fixtures/EXAMPLE_SAMPLE.PRN"
"$build/tests/write_sample_edits" "$root/examples/SAMPLE.PRN" "$out/sample_edits"
for dir in cases input slow; do
  for f in "$root/tests/data/$dir"/*.PRN; do
    [ -e "$f" ] && cp "$f" "$inputs/fixtures/${dir}_$(basename "$f")"
  done
done
for f in "$out/sample_edits"/*.PRN; do
  cp "$f" "$inputs/fixtures/input_$(basename "$f")"
done
"$build/tests/robustness/robustness_write_cases" "$inputs/corpus" 1 "$count" > "$out/corpus.txt"

run_one() {
  local file="$1" name scratch rc
  name="$(basename "$(dirname "$file")")_$(basename "$file" .PRN)"
  scratch="$(mktemp -d)"
  cp "$file" "$scratch/CASE.PRN"
  rc=0
  (cd "$scratch" && "$build/tests/golden/tevo_fixed_clock" CASE < /dev/null > stdout 2> stderr) || rc=$?
  {
    echo "exit $rc"
    echo "--- stdout"; cat "$scratch/stdout"
    echo "--- stderr"; cat "$scratch/stderr"
    echo "--- report"; if [ -e "$scratch/CASE.SOL" ]; then cat "$scratch/CASE.SOL"; else echo "(none)"; fi
    echo "--- folder"; ls "$scratch"
  } > "$out/runs/$name.txt"
  "$build/bench/tevo_dump" "$file" | sed 1d > "$out/tables/$name.txt"
  rm -rf "$scratch"
}
export -f run_one
export build out
find "$inputs" -name '*.PRN' | sort | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {}
echo "recorded $(ls "$out/runs" | wc -l) runs in $out"
