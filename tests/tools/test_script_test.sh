#!/usr/bin/env bash
# test.sh's summary: each configuration's closing line and the report of a failed one name that
# configuration, and the report lists its failing tests. test.sh runs on a copy of the project's
# scripts with stand-ins for the package installer, CMake and CTest; the stand-in CTest fails one
# test in one configuration, as a real ctest run prints it.
#
#     test_script_test.sh <project folder>
set -euo pipefail
project=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

copy="$work/project"
mkdir -p "$copy/tools" "$work/bin"
cp "$project/test.sh" "$copy/"
printf '#!/bin/sh\nexit 0\n' >"$copy/tools/install-deps.sh"

# cmake: configuring makes the build folder, building succeeds.
cat >"$work/bin/cmake" <<'STANDIN'
#!/usr/bin/env bash
if [[ "$1" == "-S" ]]; then
  while [[ $# -gt 0 && "$1" != "-B" ]]; do shift; done
  mkdir -p "$2"
fi
exit 0
STANDIN
# ctest: the configuration in build/tsan fails one test, the others pass.
cat >"$work/bin/ctest" <<'STANDIN'
#!/usr/bin/env bash
if [[ "$(basename "$PWD")" != tsan ]]; then
  echo "100% tests passed, 0 tests failed out of 3"
  exit 0
fi
cat <<'OUTPUT'
1/2 Test #1: e2e.sample.passes .................   Passed    0.10 sec
2/2 Test #2: e2e.sample.breaks .................***Failed    0.20 sec
FAIL: what the sample test saw
50% tests passed, 1 tests failed out of 2

The following tests FAILED:
	  2 - e2e.sample.breaks (Failed)
Errors while running CTest
OUTPUT
exit 8
STANDIN
chmod 755 "$copy/tools/install-deps.sh" "$work/bin/cmake" "$work/bin/ctest"

status=0
(cd "$copy" && PATH="$work/bin:$PATH" bash ./test.sh) >"$work/out.log" 2>&1 || status=$?
[[ "$status" != 0 ]] || { cat "$work/out.log" >&2; fail "test.sh passed with a failing test"; }

for name in test tsan fuzz windows; do
  grep -qx "== $name: built and tested in [0-9]* s" "$work/out.log" ||
    { cat "$work/out.log" >&2; fail "no closing line names the configuration $name"; }
done
grep -qx "== tsan: failed tests:" "$work/out.log" ||
  { cat "$work/out.log" >&2; fail "the report does not name the failed configuration"; }
grep -qx -- "-- e2e.sample.breaks" "$work/out.log" || fail "the report does not name the failed test"
grep -qF "FAIL: what the sample test saw" "$work/out.log" || fail "the report leaves out the test's output"
grep -qx "FAILED configurations: tsan" "$work/out.log" ||
  { cat "$work/out.log" >&2; fail "the failed configurations are not named"; }
echo "1 passed, 0 failed"
