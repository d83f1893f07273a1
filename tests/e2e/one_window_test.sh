#!/usr/bin/env bash
# The window the program opens at the start is the one it keeps: no other full-screen window is
# made or the first one destroyed while the first screen is spoken, the same window is there 3 s
# later, and closing it then ends the program with code 0.
program=$1
closer=$2
daemon=$3
data=$4
watcher=$8
source "$(dirname "$0")/player_common.sh"

watcher_pid=""
trap 'status=$?; [[ -n "$watcher_pid" ]] && kill "$watcher_pid" 2>/dev/null; startup_cleanup "$status"' EXIT

start_display
install_data "$data"
start_speech "$daemon"
"$watcher" "$work/windows.log" 2>"$work/watcher.err" &
watcher_pid=$!
start=$SECONDS
while ! grep -qx ready "$work/windows.log" 2>/dev/null && waiting_since "$start"; do
  sleep 0.1
done
grep -qx ready "$work/windows.log" 2>/dev/null || fail "the window watcher did not start"

start_program "$program"
first=$(wait_for_window 1280x720)
wait_for_speech "Select language."
sleep 3
kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
now=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | tr '\n' ' ' || true)
[[ "$now" == "$first " ]] || fail "the window was $first; 3 s later the program's windows are: $now"
made=$(grep -c ' 1280x720$' "$work/windows.log" || true)
[[ "$made" == "1" ]] || fail "$made full-screen windows were made: $(tr '\n' '|' <"$work/windows.log")"
grep -qx "destroy $first" "$work/windows.log" && fail "the window was destroyed"

"$closer" "$first"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"
echo "1 passed, 0 failed"
