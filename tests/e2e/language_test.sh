#!/usr/bin/env bash
# The first start removes an earlier update's "tmp" folder and speaks the language menu, which the
# arrow keys walk and Return chooses from; the choice is stored, so the second start shows no
# language menu. Closing the window ends the program with code 0 both times.
program=$1
closer=$2
daemon=$3
data=$4
source "$(dirname "$0")/startup_common.sh"

start_display
install_data "$data"
start_speech "$daemon"
packs=$(cd "$work/game/data/languages" && ls -1 -- *.lng | sed 's/\.lng$//')
[[ $(wc -l <<<"$packs") -ge 2 ]] || fail "the test needs at least two language packs"

# What an earlier update left in "tmp" is removed at the start.
mkdir -p "$work/game/tmp/update/trash"
touch "$work/game/tmp/update/trash/leftover"

start_program "$program"
wait_for_speech "Select language."
wait_for_spoken_count 2
window=$(wait_for_window 1280x720)
[[ ! -e "$work/game/tmp" ]] || fail "the leftover tmp folder is still there"
first=$(last_spoken)
grep -qxF -- "$first" <<<"$packs" || fail "the first item \"$first\" is not a pack name"
[[ -f "$work/game/userData/settings.dat" ]] && fail "the options were written before a choice"

xdotool windowfocus --sync "$window"
tap Down
wait_for_spoken_count 3
second=$(last_spoken)
grep -qxF -- "$second" <<<"$packs" || fail "Down spoke \"$second\", not a pack name"
[[ "$second" != "$first" ]] || fail "Down did not move to another pack"
tap Up
wait_for_spoken_count 4
[[ "$(last_spoken)" == "$first" ]] || fail "Up spoke \"$(last_spoken)\" instead of \"$first\""

tap Return
start=$SECONDS
while [[ ! -f "$work/game/userData/settings.dat" ]] && waiting_since "$start"; do
  sleep 0.1
done
[[ -f "$work/game/userData/settings.dat" ]] || fail "choosing a language did not write userData/settings.dat"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended after the choice"

"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"

# The second start: the language is known, so no language menu.
start_program "$program"
wait_for_window 1280x720 >/dev/null
sleep 2
window=$(wait_for_window 1280x720)
kill -0 "$game_pid" 2>/dev/null || fail "the second start ended by itself"
[[ $(spoken | grep -cxF "Select language." || true) -eq 1 ]] || fail "the second start showed the language menu"
"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the second start's window was closed"
echo "1 passed, 0 failed"
