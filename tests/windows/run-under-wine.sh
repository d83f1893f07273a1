#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless, in a Wine prefix of its own that is made
# in a temporary folder and removed afterwards. Exits with the program's exit code.
#
#   run-under-wine.sh <program.exe> [arguments...]
#
# WINE names the Wine loader; by default Debian's wine64 (kept in Wine's library folder, not on
# PATH), else wine64 or wine from PATH.
set -euo pipefail

find_wine() {
  if [[ -n "${WINE:-}" ]]; then echo "$WINE"; return; fi
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then echo "$candidate"; return; fi
  done
  echo "Wine is not installed (Debian package wine64)" >&2
  exit 2
}

wine=$(find_wine)
wineserver=$(dirname "$wine")/wineserver
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-wine.XXXXXX")
cleanup() {
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No .NET and HTML runtimes (their installers would ask), no menu entries and no desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Headless: without a display Wine opens no window, and the tests need none.
unset DISPLAY WAYLAND_DISPLAY
# A locale that every Debian system has: Wine names files in UTF-8 and takes code page 1252
# (Western European) as the ANSI code page, which the text tests expect.
export LC_ALL=C.UTF-8

# The program is ended at this deadline, below CTest's limit for the test, so that the clean-up
# above always runs and ends Wine's server too (CTest's kill on a time-out reaches this script
# only).
deadline=280
status=0
timeout --kill-after=10 "$deadline" "$wine" "$@" || status=$?
[[ "$status" == 124 ]] && echo "run-under-wine: $(basename "$1") did not end within $deadline s" >&2
exit "$status"
