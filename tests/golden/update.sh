#!/usr/bin/env bash
# Rewrites tests/data/golden from what this build's runs give (see README.md
# beside this script for when that is right):
#   tests/golden/update.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target golden_runs_test
"$build/tests/golden/golden_runs_test" --update --gtest_brief=1
changed="$(git -C "$root" status --porcelain --untracked-files=all -- tests/data/golden |
  sed 's#.*tests/data/golden/##' | cut -d/ -f1,2 | sort -u)"
if [ -z "$changed" ]; then
  echo "golden files unchanged"
else
  echo "golden files changed for $(wc -l <<< "$changed") cases:"
  echo "$changed"
fi
