#!/usr/bin/env bash
# A stored language whose pack can no longer be loaded (deleted, then damaged) does not end the
# start: the failure goes to an error log and the language menu comes as on a first start. The
# stored choice stays until the player chooses; choosing stores the new one.
program=$1
closer=$2
daemon=$3
data=$4
encrypt=$7
source "$(dirname "$0")/player_common.sh"

start_display
install_data "$data"
start_speech "$daemon"
languages="$work/game/data/languages"
cp "$languages/english.lng" "$languages/Basque.lng"
store_options "$encrypt" "$english_player"
cp "$work/game/userData/settings.dat" "$work/settings.stored"

# error_logs: how many error logs the program wrote.
error_logs() { find "$work/game/userData" -path '*/errorLogs/*' -type f 2>/dev/null | wc -l; }

# start_with_pack <case>: starts the program and expects the language menu and one new error log.
start_with_pack() {
  local logs_before
  logs_before=$(error_logs)
  : >"$speech_log"
  start_program "$program"
  wait_for_speech "Select language."
  window=$(wait_for_window 1280x720)
  cmp -s "$work/game/userData/settings.dat" "$work/settings.stored" || fail "$1: the stored options changed"
  [[ $(error_logs) -eq $(( logs_before + 1 )) ]] ||
    fail "$1: the failure was not logged"
}

rm "$languages/english.lng"
start_with_pack "deleted pack"
"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"

# A damaged pack, and this time the player chooses.
printf '{"Culture":"en","MainMenuTitle":' >"$languages/english.lng"
# Log names carry the second: the next start's log must not replace this one.
sleep 1.1
start_with_pack "damaged pack"
xdotool windowfocus --sync "$window"
wait_for_spoken_count 2
[[ "$(last_spoken)" == "Basque" ]] || fail "the first pack is \"$(last_spoken)\", not Basque"
tap Return
start=$SECONDS
while cmp -s "$work/game/userData/settings.dat" "$work/settings.stored" && waiting_since "$start"; do
  sleep 0.1
done
cmp -s "$work/game/userData/settings.dat" "$work/settings.stored" && fail "choosing a language stored nothing"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended after the choice"
"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"
echo "1 passed, 0 failed"
