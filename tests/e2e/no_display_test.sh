#!/usr/bin/env bash
# Started where there is neither a display nor a speech daemon, the program ends with code 1, and
# its error log says why: the window system could not be started. Telling the player about it meets
# the missing daemon too, which is logged as well, in the same second, and must not take the
# first log's place.
program=$1
data=$4
source "$(dirname "$0")/startup_common.sh"

install_data "$data"
cp "$program" "$work/game/"
# An empty runtime folder (no daemon's socket) and nothing on PATH (no daemon to start).
mkdir -p "$work/run" "$work/nothing"
chmod 700 "$work/run"
env -u WAYLAND_DISPLAY DISPLAY=":987" XDG_RUNTIME_DIR="$work/run" PATH="$work/nothing" SDL_AUDIODRIVER=dummy \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$work/game/$(basename "$program")" >>"$work/game.log" 2>&1 &
game_pid=$!
wait_for_exit
[[ "$exit_status" == "1" ]] || fail "exit status $exit_status without a display"

logs=("$work/game/userData/errorLogs/"error*.log)
[[ -f "${logs[0]}" ]] || fail "no error log was written"
grep -l "WindowUnavailableException: The window system could not be started" "${logs[@]}" >/dev/null ||
  fail "no error log names the window failure; the logs: $(for log in "${logs[@]}"; do echo "== $log"; cat "$log"; done)"
echo "1 passed, 0 failed"
