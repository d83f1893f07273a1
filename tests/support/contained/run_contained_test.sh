#!/usr/bin/env bash
# run_contained ends what a test leaves behind: a test that ends cleanly keeps its exit status, also
# when a process it started ends only within the grace after it; one that leaves a process running
# (also one detached into a session of its own, as a daemon does) fails, with the process named and
# ended; one that outlives the deadline is ended with what it started.
#
#     run_contained_test.sh <run_contained>
set -euo pipefail
launcher=$1
work=$(mktemp -d)
trap 'pkill -f "$work/" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A program whose command line names the work folder, so that the test can look for it.
cat >"$work/linger" <<'LINGER'
#!/usr/bin/env bash
sleep 600 &
wait
LINGER
chmod +x "$work/linger"
running() { pgrep -f "$work/linger" >/dev/null; }

# case <name> <deadline> <expected status> <expected text or -> <script>
check() {
  local name=$1 deadline=$2 expected=$3 text=$4 script=$5 status=0
  "$launcher" --grace 1 "$deadline" bash -c "$script" >"$work/out" 2>&1 || status=$?
  [[ "$status" == "$expected" ]] || fail "$name: status $status, not $expected: $(cat "$work/out")"
  if [[ "$text" != - ]]; then
    grep -qF -- "$text" "$work/out" || fail "$name: the launcher did not say \"$text\": $(cat "$work/out")"
  fi
  ! running || fail "$name: a process of the test still runs"
}

check "clean" 60 0 - 'exit 0'
check "status kept" 60 3 - 'exit 3'
check "ends within the grace" 60 0 - 'sleep 0.3 & exit 0'
check "left behind" 60 1 "$work/linger" "\"$work/linger\" & exit 0"
check "detached" 60 1 "$work/linger" "setsid \"$work/linger\" & exit 0"
check "left behind by a failing test" 60 5 "$work/linger" "\"$work/linger\" & exit 5"
check "deadline" 2 124 "did not end within 2 s" "\"$work/linger\" & wait"
echo "1 passed, 0 failed"
