#!/usr/bin/env bash
# No speech daemon runs when the program starts: its first utterance starts one ("speech-dispatcher
# --spawn", here a stand-in first on PATH that starts the fake daemon) and is heard. Later the
# daemon dies and cannot be started again: a key's utterance is lost and written to the error log,
# the program goes on, and once a daemon can start again the next key is heard. Closing the window
# ends the program with code 0.
program=$1
closer=$2
daemon=$3
data=$4
source "$(dirname "$0")/startup_common.sh"

use_stand_in_daemon "$daemon"
: >"$speech_log"

start_display
install_data "$data"
start_program "$program"
wait_for_speech "Select language."
[[ -S "$socket" ]] || fail "no daemon listens on $socket"
[[ "$(head -n1 "$STAND_IN_ARGS")" == "--spawn" ]] || fail "the daemon was started as: $(tr '\n' ' ' <"$STAND_IN_ARGS")"
wait_for_spoken_count 2
window=$(wait_for_window 1280x720)

# The daemon dies and cannot start again.
touch "$STAND_IN_REFUSE"
xargs kill <"$stand_in_pids"
start=$SECONDS
while [[ -e "$socket" ]] && waiting_since "$start"; do
  sleep 0.05
done
[[ ! -e "$socket" ]] || fail "the fake daemon did not end"
heard=$(spoken | wc -l)
xdotool windowfocus --sync "$window"
tap Down
start=$SECONDS
while [[ -z "$(ls "$work/game/userData/errorLogs" 2>/dev/null)" ]] && waiting_since "$start"; do
  sleep 0.1
done
sleep 0.5
kill -0 "$game_pid" 2>/dev/null || fail "the program ended when its utterance was lost"
[[ $(spoken | wc -l) -eq $heard ]] || fail "a text was spoken without a daemon: $(last_spoken)"
log=$(ls "$work/game/userData/errorLogs"/*.log 2>/dev/null | head -n1)
[[ -n "$log" ]] || fail "the lost utterance was not written to the error log"
grep -q "Speech Dispatcher" "$log" || fail "the error log does not tell of the daemon: $(cat "$log")"

# A daemon can start again: the next key is heard (Up, back to the first pack: the menu may end
# after the second).
rm "$STAND_IN_REFUSE"
tap Up
wait_for_spoken_count $((heard + 1))

"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"
echo "1 passed, 0 failed"
