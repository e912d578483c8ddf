#!/usr/bin/env bash
# Records what a build produces on every fixture and on a corpus of generated
# networks: the .SOL, standard output and standard error of the real binary
# (with the heading's date and time masked), its exit code, and every table
# of the in-process solve in hexadecimal. Two recordings are compared with
# `diff -r`; an optimisation must leave them identical.
#   bench/record.sh BUILD_DIR OUT_DIR [CORPUS_COUNT]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
out="$2"
count="${3:-2000}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

inputs="$out/inputs"
rm -rf "$inputs" "$out/runs" "$out/tables"
mkdir -p "$inputs/fixtures" "$out/runs" "$out/tables"
cp "$root/examples/SAMPLE.PRN" "$inputs/fixtures/EXAMPLE_SAMPLE.PRN"
for dir in cases input slow; do
  for f in "$root/tests/data/$dir"/*.PRN; do
    [ -e "$f" ] && cp "$f" "$inputs/fixtures/${dir}_$(basename "$f")"
  done
done
"$build/tests/robustness/robustness_write_cases" "$inputs/corpus" 1 "$count" > "$out/corpus.txt"

mask() { sed -E 's#(AC LOAD OUTPUT: TEVO V[0-9.]+  ).*#\1<date>#'; }

run_one() {
  local file="$1" name scratch rc
  name="$(basename "$(dirname "$file")")_$(basename "$file" .PRN)"
  scratch="$(mktemp -d)"
  cp "$file" "$scratch/CASE.PRN"
  rc=0
  (cd "$scratch" && "$build/tevo" CASE < /dev/null > stdout 2> stderr) || rc=$?
  {
    echo "exit $rc"
    echo "--- stdout"; mask < "$scratch/stdout"
    echo "--- stderr"; cat "$scratch/stderr"
    echo "--- report"; if [ -e "$scratch/CASE.SOL" ]; then mask < "$scratch/CASE.SOL"; else echo "(none)"; fi
    echo "--- folder"; ls "$scratch"
  } > "$out/runs/$name.txt"
  "$build/bench/tevo_dump" "$file" | sed 1d > "$out/tables/$name.txt"
  rm -rf "$scratch"
}
export -f run_one mask
export build out
find "$inputs" -name '*.PRN' | sort | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {}
echo "recorded $(ls "$out/runs" | wc -l) runs in $out"
