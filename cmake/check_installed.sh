#!/usr/bin/env bash
# Checks an installed tree (a `cmake --install` prefix, or /usr inside the
# unpacked packages) against the build it came from: exactly the expected
# files, the programs (and the Python module) stripped in a Release build,
# byte copies of the documents, man pages that render without warnings, an
# installed tevo that solves the sample case as the built one does, and the
# installed Python package imported and solving it too.
# Usage: check_installed.sh BUILD_DIR [PREFIX]
# Without PREFIX, the build is first installed into a scratch prefix.
set -euo pipefail
build=$(realpath "$1")
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
source_dir=$(cache CMAKE_HOME_DIRECTORY)
build_type=$(cache CMAKE_BUILD_TYPE)
IFS=';' read -ra programs <<<"$(cache TEVO_PROGRAMS)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if (($# > 1)); then
  prefix=$(realpath "$2")
else
  prefix=$scratch/prefix
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; exit 1; }
fi
failed=0
fail() { echo "FAIL: $*"; failed=1; }

expected=(share/doc/tevo/README.md share/doc/tevo/LICENSE share/doc/tevo/NOTICE
          share/doc/tevo/examples/SAMPLE.PRN)
for page in "$source_dir"/docs/*.md; do
  expected+=("share/doc/tevo/docs/$(basename "$page")")
done
for program in "${programs[@]}"; do
  expected+=("bin/$program" "share/man/man1/$program.1")
done
# The Python package, where the module is built.
IFS=';' read -ra python_files <<<"$(cache TEVO_PYTHON_FILES)"
[[ $(cache TEVO_PYTHON) == ON ]] || python_files=()
expected+=("${python_files[@]}")
printf '%s\n' "${expected[@]}" | sort >"$scratch/expected"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$scratch/found"
diff -u "$scratch/expected" "$scratch/found" || fail "the installed files differ (- expected, + found)"

cmp "$source_dir/README.md" "$prefix/share/doc/tevo/README.md" || fail "README.md is not the source's"
cmp "$source_dir/LICENSE" "$prefix/share/doc/tevo/LICENSE" || fail "LICENSE is not the source's"
cmp "$source_dir/NOTICE" "$prefix/share/doc/tevo/NOTICE" || fail "NOTICE is not the source's"
for file in "${python_files[@]:2}"; do
  cmp "$source_dir/$(basename "$file")" "$prefix/$file" || fail "$file is not the source's"
done
cmp "$source_dir/examples/SAMPLE.PRN" "$prefix/share/doc/tevo/examples/SAMPLE.PRN" ||
  fail "SAMPLE.PRN is not the source's"

for program in "${programs[@]}"; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
  if [[ $build_type == Release ]] && readelf -S "$prefix/bin/$program" | grep -q '\.symtab'; then
    fail "bin/$program is not stripped"
  fi
  page=$prefix/share/man/man1/$program.1
  # In C.UTF-8, which every machine has, as in man/check_page.sh.
  if ! LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$scratch/page" 2>"$scratch/warnings" ||
     [[ -s $scratch/warnings || ! -s $scratch/page ]]; then
    fail "man -l $page:"
    cat "$scratch/warnings"
  fi
done

# The installed package imported by the interpreter it was built for, from
# the installed tree alone: its version, and the installed sample solved.
if ((${#python_files[@]})); then
  module=$prefix/${python_files[1]}
  if [[ $build_type == Release ]] && readelf -S "$module" | grep -q '\.symtab'; then
    fail "${python_files[1]} is not stripped"
  fi
  python=$(cache Python_EXECUTABLE)
  imported=$(cd "$scratch" && PYTHONPATH=$prefix/$(dirname "$(dirname "${python_files[0]}")") "$python" -c '
import sys, tevo
result = tevo.solve(sys.argv[1])
print(tevo.__file__, tevo.__version__, result.converged, len(result.buses))
' "$prefix/share/doc/tevo/examples/SAMPLE.PRN" 2>&1) || true
  version=$(cache CMAKE_PROJECT_VERSION)
  [[ $imported == "$prefix/${python_files[0]} $version True 6" ]] ||
    fail "import tevo from $prefix: $imported"
fi

# The installed tevo and the built one on the same case, from folders of the
# same name: the same console text, exit code and report, the heading aside
# (in the report and in the console's copy of it), whose clock may have moved
# on a second between the two runs.
for side in installed built; do
  mkdir -p "$scratch/$side/case"
  cp "$prefix/share/doc/tevo/examples/SAMPLE.PRN" "$scratch/$side/case/"
done
tevo_installed=$prefix/bin/tevo tevo_built=$build/tevo
for side in installed built; do
  program=tevo_$side
  status=0
  (cd "$scratch/$side" && "${!program}" case/sample </dev/null >console 2>stderr) || status=$?
  echo "$status" >"$scratch/$side/status"
  grep -v '^   AC LOAD OUTPUT: ' "$scratch/$side/console" >"$scratch/$side/stdout" ||
    fail "$side tevo wrote nothing on standard output"
  grep -v '^   AC LOAD OUTPUT: ' "$scratch/$side/case/SAMPLE.SOL" >"$scratch/$side/report" ||
    fail "$side tevo wrote no report"
done
[[ $(cat "$scratch/installed/status") == 0 ]] || fail "installed tevo exited with $(cat "$scratch/installed/status")"
grep -q 'Solution Found in' "$scratch/installed/report" || fail "the installed tevo's report shows no solution"
for file in status stdout stderr report; do
  cmp "$scratch/built/$file" "$scratch/installed/$file" || fail "installed and built tevo differ in $file"
done
exit $failed
