#!/usr/bin/env bash
# The clean-up of the end-to-end tests ends what the test started (the program, Xvfb, the stand-in
# daemon's daemons) and removes its folder, whether the test passed, failed in its own shell or
# failed inside a command substitution, and hands the test's status on. Each case is a small test
# script on the shared steps, with sleeping processes in place of the program and Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'pkill -9 -f "$scratch/" 2>/dev/null || true; rm -rf "$scratch"' EXIT
failures=0

# run_case <name> <expected status> <steps>: runs a test script made of the shared set-up and the
# steps, then checks its status, that none of its processes still runs and that its folder is gone.
run_case() {
  local name=$1 expected=$2 steps=$3 status=0 left work
  mkdir -p "$scratch/$name"
  # The stand-ins are copies of sleep named after the case, so that they can be found afterwards.
  cp "$(command -v sleep)" "$scratch/$name/sleeper"
  cat >"$scratch/$name/test.sh" <<SCRIPT
source "$here/startup_common.sh"
echo "\$work" >"$scratch/$name/work"
"$scratch/$name/sleeper" 300 &
game_pid=\$!
"$scratch/$name/sleeper" 301 &
xvfb_pid=\$!
$steps
SCRIPT
  bash "$scratch/$name/test.sh" >"$scratch/$name/output" 2>&1 || status=$?
  left=$(pgrep -a -f "$scratch/$name/" || true)
  work=$(cat "$scratch/$name/work" 2>/dev/null || true)
  if [[ "$status" != "$expected" ]]; then
    echo "FAIL: $name: status $status, not $expected; output: $(cat "$scratch/$name/output")" >&2
    failures=$((failures + 1))
  fi
  if [[ -n "$left" ]]; then
    echo "FAIL: $name: left running: $left" >&2
    failures=$((failures + 1))
  fi
  if [[ -z "$work" || -e "$work" ]]; then
    echo "FAIL: $name: the test's folder ${work:-(none)} was not removed" >&2
    failures=$((failures + 1))
  fi
}

run_case passes 0 'true'
run_case fails 1 'fail "on purpose"'
run_case fails_in_substitution 1 'value=$(fail "on purpose")'
run_case fails_with_stand_in 1 'use_stand_in_daemon /bin/true
"'"$scratch"'/fails_with_stand_in/sleeper" 302 &
echo $! >"$stand_in_pids"
fail "on purpose"'

[[ "$failures" == 0 ]] || exit 1
echo "4 passed, 0 failed"
