#!/usr/bin/env bash
# Without "data/state.dat" the program tells "Critical error" before anything else, through the
# screen reader and then in a message box, and ends with code 0 once it is dismissed, having said
# nothing else and written nothing.
program=$1
closer=$2
daemon=$3
data=$4
finder=$5
source "$(dirname "$0")/startup_common.sh"

start_display
install_data "$data"
rm "$work/game/data/state.dat"
start_speech "$daemon"
start_program "$program"
box=$(wait_for_named_window "$finder" "Critical error")
kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its message was dismissed"
"$closer" "$box"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the critical error"
[[ "$(spoken)" == "Critical error. Files of the game are corrupted! Please redownload the game." ]] ||
  fail "the program said: $(spoken | tr '\n' '|')"
[[ ! -e "$work/game/userData" ]] || fail "the program wrote userData"
echo "1 passed, 0 failed"
