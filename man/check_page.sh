#!/usr/bin/env bash
# Checks a manual page: man-db renders it without a single warning, it has
# the usual sections, an entry for every option the program's --help names,
# and its footer gives the version that the program's --version prints.
# Usage: check_page.sh PAGE PROGRAM
set -euo pipefail
page=$1 program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
# C.UTF-8 is always there: a LANG naming a locale the machine lacks makes man
# warn of the locale, not of the page.
LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$scratch/page" 2>"$scratch/warnings" || status=$?
if ((status)) || [[ -s $scratch/warnings ]]; then
  echo "man -l $page: exit $status, warnings:"
  cat "$scratch/warnings"
  exit 1
fi
# The rendered text, without the overstrikes man uses for bold on a pipe.
sed -e 's/.\x08//g' "$scratch/page" >"$scratch/text"

failed=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  if ! grep -qx "$section" "$scratch/text"; then
    echo "section missing: $section"
    failed=1
  fi
done

# The OPTIONS section runs up to the next heading.
sed -n '/^OPTIONS$/,/^[A-Z][A-Z ]*$/p' "$scratch/text" >"$scratch/options"
"$program" --help </dev/null >"$scratch/help" 2>&1 || true
for option in $(grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' "$scratch/help" |
                grep -oE -- '--?[[:alpha:]][[:alnum:]-]*' | sort -u); do
  # Each option heads an entry of its own: it stands in a tag, at the
  # section's indent, alone or in a list such as "-q, --quiet".
  if ! grep -qE -- "^       ([^ ]+, )*$option(,| |$)" "$scratch/options"; then
    echo "option of $program --help heads no entry of OPTIONS: $option"
    failed=1
  fi
done

version=$("$program" --version </dev/null | grep -oE '[0-9]+(\.[0-9]+)+' | head -1) || true
if [[ -z $version ]]; then
  echo "$program --version prints no version"
  failed=1
elif ! tail -1 "$scratch/text" | grep -qF " $version "; then
  echo "the page's footer does not give version $version: $(tail -1 "$scratch/text")"
  failed=1
fi
exit $failed
