#!/usr/bin/env bash
# Makes the Debian package of a build and checks it: its name, its version,
# a dependency for every shared library the programs link, and, unpacked into
# a scratch root, the same tree and run as `cmake --install` gives.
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

deb=$build/tevo_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
[[ -f $deb ]] || { cat "$scratch/cpack.log"; echo "FAIL: no $deb"; exit 1; }
echo "made $(basename "$deb"):"
dpkg-deb -f "$deb" Package Version Architecture Depends | sed 's/^/  /'

[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
dpkg -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/tevo" --version | grep -qF "V$version" ||
  fail "the packaged tevo --version does not print V$version"
for program in "${programs[@]}"; do
  # Each library the program itself names (not those its libraries load)
  # belongs to a package that Depends names.
  binary=$scratch/root/usr/bin/$program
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
    [[ -n $owner ]] || { fail "$program needs $needed, whose package is not found"; continue; }
    [[ ",$depends," =~ [,\ ]$owner[\ ,\(] ]] ||
      fail "$program links $needed of $owner, which Depends does not name"
  done
done
bash "$here/check_installed.sh" "$build" "$scratch/root/usr" || failed=1
exit $failed
