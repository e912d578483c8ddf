#!/bin/sh
# Runs the example case under valgrind in a scratch folder: no memory error,
# no leak, exit 0 and a report.
#   valgrind_sample.sh VALGRIND TEVO SAMPLE.PRN
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$3" "$dir/SAMPLE.PRN"
cd "$dir"
"$1" --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,possible \
  "$2" SAMPLE < /dev/null > stdout 2> valgrind.txt || {
  echo "exit $?"; cat valgrind.txt; exit 1; }
grep -q "ERROR SUMMARY: 0 errors" valgrind.txt || { cat valgrind.txt; exit 1; }
test -s SAMPLE.SOL || { echo "no report"; exit 1; }
echo "valgrind: 0 errors, report written"
