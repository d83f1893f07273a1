#!/usr/bin/env bash
# The real program opens a full-screen window, takes real key presses and ends with code 0 when
# its window is closed. The keys only walk the first-start language menu, so what they do does not
# depend on how fast the machine reaches it.
program=$1
closer=$2
daemon=$3
data=$4
source "$(dirname "$0")/startup_common.sh"

start_display
install_data "$data"
start_speech "$daemon"
start_program "$program"
window=$(wait_for_window 1280x720)
sleep 0.3
window=$(wait_for_window 1280x720)

wait_for_speech "Select language."
xdotool windowfocus --sync "$window"
xdotool key --delay 40 Down Down Up ctrl Escape
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the program ended while taking keys"

"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"
echo "1 passed, 0 failed"
