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
  # Each library the loader finds for the program belongs to a package that
  # the package depends on.
  for library in $(ldd "$scratch/root/usr/bin/$program" | awk '$2 == "=>" { print $3 }'); do
    owner=$(dpkg -S "$(realpath "$library")" 2>/dev/null | head -1 | cut -d: -f1) ||
      owner=$(dpkg -S "$library" | head -1 | cut -d: -f1)
    [[ ",$depends," =~ [,\ ]$owner[\ ,\(] ]] ||
      fail "$program links $library of $owner, which Depends does not name"
  done
done
bash "$here/check_installed.sh" "$build" "$scratch/root/usr" || failed=1
exit $failed
