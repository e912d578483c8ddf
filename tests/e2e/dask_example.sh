#!/usr/bin/env bash
# The README's Dask example (examples/contingencies_dask.py) on a local
# cluster of three worker processes, five slices: the merged rows must be
# the bytes of one tevo --contingencies run. Skipped (77) where no Python
# can import Dask's distributed package.
# Usage: dask_example.sh TEVO EXAMPLE CASE
set -euo pipefail
tevo=$1 example=$2 case=$3
python=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import distributed" 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [[ -z $python ]]; then
  echo "skipped: no python3 imports distributed (Debian: python3-distributed)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/one" "$scratch/dask"
cp "$case" "$scratch/one/"
cp "$case" "$scratch/dask/"
name=$(basename "$case")
base=$(basename "$case" .m | tr '[:lower:]' '[:upper:]')

(cd "$scratch/one" && "$tevo" -q --json --contingencies=branches,generators --jobs 1 "$name")
"$python" "$example" --tevo "$tevo" --shards 5 --workers 3 "$scratch/dask/$name" \
  -q --json --contingencies=branches,generators >"$scratch/out" 2>"$scratch/err" || {
  echo "the example failed:"; cat "$scratch/out" "$scratch/err"; exit 1; }

status=0
for file in "$base-CONTINGENCIES.CSV" "$base-CONTINGENCIES.JSON"; do
  if ! cmp "$scratch/one/$file" "$scratch/dask/$file"; then
    echo "$file differs between one run and the merged slices"
    status=1
  fi
done
slices=$(ls "$scratch/dask" | grep -c -- "-CONTINGENCIES-[1-5]-OF-5.JSON$" || true)
if [[ $slices != 5 ]]; then
  echo "expected the 5 slices' files, found $slices"
  status=1
fi
rows=$(($(wc -l <"$scratch/one/$base-CONTINGENCIES.CSV") - 1))
echo "merged rows of 5 slices on 3 workers equal the $rows rows of one run"
exit $status
