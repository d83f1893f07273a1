#!/usr/bin/env bash
# A second copy of the program started while the first runs tells "Error" / "Another game instance
# is already running" in a message box and ends with code 0 once it is dismissed; the first keeps
# running.
program=$1
closer=$2
daemon=$3
data=$4
finder=$5
source "$(dirname "$0")/startup_common.sh"

start_display
install_data "$data"
start_speech "$daemon"
start_program "$program"
wait_for_speech "Select language."
window=$(wait_for_window 1280x720)

"$work/game/$(basename "$program")" >"$work/second.log" 2>&1 &
second_pid=$!
box=$(wait_for_named_window "$finder" "Error")
kill -0 "$second_pid" 2>/dev/null || fail "the second instance ended before its message was dismissed"
"$closer" "$box"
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
