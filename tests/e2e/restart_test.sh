#!/usr/bin/env bash
# Resetting the options restarts the program, and the progress made since the last save (here the
# play time counted in the menus) is saved first: the new process starts from it. The new process
# is the program again, with default options, so it asks for the language.
program=$1
closer=$2
daemon=$3
data=$4
read_game_data=$6
encrypt=$7
source "$(dirname "$0")/player_common.sh"

start_display
install_data "$data"
start_speech "$daemon"
store_options "$encrypt" "$english_player"
[[ ! -e "$work/game/userData/save.dat" ]] || fail "a saved game before the first start"

start_program "$program"
window=$(wait_for_window 1280x720)
to_main_menu "$window"
sleep 1
press_until Down "Options"
press Return
press_until Tab "Reset the options to their defaults"
press Return
[[ "$(spoken | tail -n3)" == *"Do you really want to reset all options"* ]] || fail "no question before the reset"
press_until Tab "Yes"
tap Return

# The first process ends with code 0 and leaves the new one running.
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status of the restarting program"
wait_for_restart "$program"
wait_for_speech "Select language."
[[ ! -e "$work/game/userData/settings.dat" ]] || fail "the options were not reset"

[[ -f "$work/game/userData/save.dat" ]] || fail "the restart saved no game data"
saved=$("$read_game_data" "$work/game/userData/save.dat") || fail "the saved game data cannot be read"
total=$(grep -o '"TotalTime":{[^}]*}' <<<"$saved" | grep -o '"Value":[0-9.e+-]*' | cut -d: -f2)
[[ -n "$total" ]] || fail "no play time in the saved game data: $saved"
awk -v t="$total" 'BEGIN { exit !(t >= 1000) }' || fail "the saved play time is $total ms, not the second spent in the menus"

close_program "$closer"
echo "1 passed, 0 failed"
