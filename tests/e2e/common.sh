# Shared set-up of the end-to-end tests: a private program folder, a private Xvfb display and a
# private runtime folder, all removed when the test ends.
set -euo pipefail
# A command that ends the test by failing says which it was (a function by its call).
trap 'failed_status=$?; echo "FAIL: $(basename "$0") line $LINENO: $BASH_COMMAND (status $failed_status)" >&2' ERR

work=$(mktemp -d)

# How long a test waits for anything the program is to do: far above the slowest run seen (a
# ThreadSanitizer build on two busy cores), so that only a program that never does it fails, and
# well below the launcher's deadline for the whole test.
patience=90

# waiting_since <start> : true while fewer than $patience seconds have passed since <start> (a
# value of $SECONDS).
waiting_since() { (( SECONDS - $1 < patience )); }
xvfb_pid=""
game_pid=""

# cleanup [status]: ends the program and Xvfb, removes the test's folder and ends the test with the
# status (by default the one the test was ending with).
cleanup() {
  local status=${1:-$?}
  [[ -n "$game_pid" ]] && { kill -9 "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; } || true
  [[ -n "$xvfb_pid" ]] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  no_sanitizer_report "$work/game.log" || status=1
  no_sanitizer_report "$work/second.log" || status=1
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# no_sanitizer_report <log>: fails (prints the log, returns 1) when a sanitizer reported in it. A
# ThreadSanitizer report does not end the program, and the program ends without exit handlers,
# so its output is the only place the report shows.
no_sanitizer_report() {
  [[ -f "$1" ]] && grep -q "WARNING: ThreadSanitizer\|ERROR: AddressSanitizer\|runtime error:" "$1" || return 0
  echo "FAIL: a sanitizer reported in $(basename "$1"):" >&2
  cat "$1" >&2
  return 1
}

fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/game.log" ]] && { echo "--- program output ---" >&2; cat "$work/game.log" >&2; }
  program_threads
  exit 1
}

# program_threads: when the program is still running, prints where each of its threads is, so that
# a program that is stuck shows where.
program_threads() {
  [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null || return 0
  command -v gdb >/dev/null || return 0
  echo "--- the program's threads ---" >&2
  timeout 30 gdb -batch -nx -p "$game_pid" -ex "thread apply all bt" 2>&1 |
    grep -v "^\[New LWP\|^\[Thread debugging\|^Using host libthread_db" >&2 || true
}

# start_display: Xvfb on the first free display number, keys without auto-repeat, never reset;
# sets DISPLAY.
start_display() {
  exec 3>"$work/display"
  # Without auto-repeat: a key that the tests hold until the program has seen it is one press
  # however long that takes. Without resets: by default the server resets whenever its last client
  # leaves (a program that ended, a look at the windows), and drops the connections that come in
  # meanwhile, such as that of a program started at that moment.
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -r -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  local start=$SECONDS
  while [[ ! -s "$work/display" ]] && waiting_since "$start"; do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# start_program <executable>: copies it into a fresh program folder and starts it there.
start_program() {
  mkdir -p "$work/game" "$work/run"
  chmod 700 "$work/run"
  cp "$1" "$work/game/"
  export XDG_RUNTIME_DIR="$work/run"
  export SDL_AUDIODRIVER=dummy
  # Leak checking stays with the unit tests: at exit the display libraries leave allocations that
  # the sanitizer cannot attribute, which would fail every run for nothing of ours.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  "$work/game/$(basename "$1")" >>"$work/game.log" 2>&1 &
  game_pid=$!
}

# wait_for_window <geometry>: prints the id of the program's visible window of that size. Windows
# the window layer makes and drops while it starts are passed over.
wait_for_window() {
  local id geometry seen="" start=$SECONDS
  while waiting_since "$start"; do
    seen=""
    for id in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
      [[ "$geometry" == "$1" ]] && { echo "$id"; return; }
      seen+=" $id ($geometry)"
    done
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
  done
  fail "no visible $1 window appeared in $patience s; the program's visible windows:${seen:- none}"
}

# wait_for_exit: waits for the program to end and sets exit_status.
exit_status=""
wait_for_exit() {
  local start=$SECONDS
  while waiting_since "$start"; do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      exit_status=0
      wait "$game_pid" || exit_status=$?
      game_pid=""
      return
    fi
    sleep 0.1
  done
  fail "the program did not end within $patience s"
}
