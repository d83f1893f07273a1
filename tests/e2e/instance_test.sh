#!/usr/bin/env bash
# A second copy of the program started while the first runs says "Error. Another game instance is
# already running" through the screen reader, shows it in a message box and ends with code 0; the
# first keeps running. The last argument says what becomes of the box:
#   dismissed    the player closes it: the second copy ends then;
#   unanswered   nobody does: the second copy closes it itself and ends within the box's bound.
program=$1
closer=$2
daemon=$3
data=$4
finder=$5
case=${6:-dismissed}
source "$(dirname "$0")/startup_common.sh"

told="Error. Another game instance is already running"
# What the box may take before it closes unanswered (its own bound, the speech before it and a
# slow sanitizer build), well below the test's patience.
box_bound=30

start_display
install_data "$data"
start_speech "$daemon"
start_program "$program"
wait_for_speech "Select language."
window=$(wait_for_window 1280x720)

"$work/game/$(basename "$program")" >"$work/second.log" 2>&1 &
second_pid=$!
started=$SECONDS
box=$(wait_for_named_window "$finder" "Error")
wait_for_speech "$told"
case "$case" in
  dismissed)
    kill -0 "$second_pid" 2>/dev/null || fail "the second instance ended before its message was dismissed"
    "$closer" "$box"
    ;;
  unanswered)
    while kill -0 "$second_pid" 2>/dev/null && (( SECONDS - started < box_bound )); do
      sleep 0.1
    done
    kill -0 "$second_pid" 2>/dev/null && fail "the second instance still waited for its box after $box_bound s"
    [[ -z "$("$finder" "Error" 2>/dev/null || true)" ]] || fail "the box outlived the second instance"
    ;;
  *) fail "unknown case $case" ;;
esac
wait_for_pid_exit "$second_pid"
second_pid=""
[[ "$pid_status" == "0" ]] || { cat "$work/second.log" >&2; fail "the second instance ended with $pid_status"; }
[[ -z "$(ls "$work/game/userData/errorLogs" 2>/dev/null)" ]] || fail "the second instance wrote an error log"

sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the first instance ended"
"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status of the first instance"
echo "1 passed, 0 failed"
