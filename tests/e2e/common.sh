# Shared set-up of the end-to-end tests: a private program folder, a private Xvfb display and a
# private runtime folder, all removed when the test ends.
set -euo pipefail

work=$(mktemp -d)
xvfb_pid=""
game_pid=""

cleanup() {
  local status=$?
  [[ -n "$game_pid" ]] && kill -9 "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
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
  exit 1
}

# start_display: Xvfb on the first free display number; sets DISPLAY.
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || fail "Xvfb did not start"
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
  local id geometry
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
      [[ "$geometry" == "$1" ]] && { echo "$id"; return; }
    done
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.1
  done
  fail "no full-screen window appeared"
}

# wait_for_exit <seconds>: waits for the program to end and sets exit_status.
exit_status=""
wait_for_exit() {
  for _ in $(seq $(( $1 * 10 ))); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      exit_status=0
      wait "$game_pid" || exit_status=$?
      game_pid=""
      return
    fi
    sleep 0.1
  done
  fail "the program did not end"
}
