#!/usr/bin/env bash
# Makes the Debian packages of a build and checks them: their names, their
# version, a dependency for every shared library the programs (and the
# Python module) link, and, unpacked into one scratch root, the same tree
# and runs as `cmake --install` gives, `import tevo` among them. Where the
# module is built it has a package of its own, python3-tevo, with Python,
# numpy and pandas as its dependencies and nothing of the programs.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache CMAKE_PROJECT_VERSION)
IFS=';' read -ra programs <<<"$(cache TEVO_PROGRAMS)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

arch=$(dpkg --print-architecture)
deb=$build/tevo_${version}_$arch.deb
python_deb=$build/python3-tevo_${version}_$arch.deb
IFS=';' read -ra python_files <<<"$(cache TEVO_PYTHON_FILES)"
[[ $(cache TEVO_PYTHON) == ON ]] || python_files=()
debs=("$deb")
((${#python_files[@]})) && debs+=("$python_deb")
rm -f "$deb" "$python_deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
for package in "${debs[@]}"; do
  [[ -f $package ]] || { cat "$scratch/cpack.log"; echo "FAIL: no $package"; exit 1; }
  echo "made $(basename "$package"):"
  dpkg-deb -f "$package" Package Version Architecture Depends | sed 's/^/  /'
  [[ $(dpkg-deb -f "$package" Version) == "$version" ]] ||
    fail "the version of $(basename "$package") is not $version"
  dpkg -x "$package" "$scratch/root"
done
[[ ! -e $python_deb || ${#python_files[@]} -gt 0 ]] || fail "python3-tevo made without the module"

"$scratch/root/usr/bin/tevo" --version | grep -qF "V$version" ||
  fail "the packaged tevo --version does not print V$version"

# Each library a binary itself names (not those its libraries load) belongs
# to a package that the Depends of the binary's package names.
check_needed() {
  local binary=$1 depends=$2 needed library owner path
  for needed in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # ldd shows "name => path" for a library found by search, and the path
    # alone for the loader.
    library=$(ldd "$binary" | awk -v name="$needed" '
      $1 == name && $2 == "=>" { print $3 }
      substr($1, length($1) - length(name)) == "/" name { print $1 }')
    owner=
    for path in $library $(realpath -e $library 2>/dev/null); do
      owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1) && [[ -n $owner ]] && break
    done
    [[ -n $owner ]] || { fail "$(basename "$binary") needs $needed, whose package is not found"; continue; }
    # The names Depends lists, versions aside (a name may hold a "+").
    sed 's/([^)]*)//g; s/|/,/g; s/ //g' <<<"$depends" | tr ',' '\n' | grep -qxF "$owner" ||
      fail "$(basename "$binary") links $needed of $owner, which Depends does not name"
  done
}
for program in "${programs[@]}"; do
  check_needed "$scratch/root/usr/bin/$program" "$(dpkg-deb -f "$deb" Depends)"
done

if ((${#python_files[@]})); then
  python_depends=$(dpkg-deb -f "$python_deb" Depends)
  check_needed "$scratch/root/usr/${python_files[1]}" "$python_depends"
  for needed in python3-numpy python3-pandas "python3 (>= $(cache TEVO_PYTHON_VERSION))"; do
    [[ ", $python_depends," == *", $needed,"* ]] || fail "python3-tevo does not depend on $needed"
  done
  # The module's files in its package and nowhere else.
  listed() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort; }
  printf '%s\n' "${python_files[@]}" | sort | diff -u - <(listed "$python_deb") ||
    fail "python3-tevo holds other files than the module's (- expected, + found)"
  if listed "$deb" | grep -qFx -f <(printf '%s\n' "${python_files[@]}"); then
    fail "the package tevo holds files of the module"
  fi
fi
bash "$here/check_installed.sh" "$build" "$scratch/root/usr" || failed=1
exit $failed
