#!/usr/bin/env bash
# The lists a player walks come in name order, capital and small letters alike: the language packs
# of the first-start menu, and the recordings of the recordings menu.
program=$1
closer=$2
daemon=$3
data=$4
encrypt=$7
source "$(dirname "$0")/player_common.sh"

# in_name_order: the lines of standard input as the menus should list them.
in_name_order() { LC_ALL=C sort -f; }

start_display
install_data "$data"
start_speech "$daemon"
languages="$work/game/data/languages"
for name in Zulu czech Basque; do cp "$languages/english.lng" "$languages/$name.lng"; done
packs=$(cd "$languages" && ls -1 -- *.lng | sed 's/\.lng$//' | in_name_order)

start_program "$program"
wait_for_speech "Select language."
wait_for_spoken_count 2
window=$(wait_for_window 1280x720)
xdotool windowfocus --sync "$window"
heard=$(walk_menu "$(wc -l <<<"$packs")")
[[ "$heard" == "$packs" ]] || fail "the language menu lists: $(tr '\n' '|' <<<"$heard"), not: $(tr '\n' '|' <<<"$packs")"
"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"

# The recordings menu, for a player who chose English earlier.
store_options "$encrypt" "$english_player"
mkdir -p "$work/game/userData/recordings"
for name in "training" "Best run" "best of all" "recording 2024_05_01 10-00-00" "Recording 2023_12_31 23-59-59"; do
  : >"$work/game/userData/recordings/$name.wrc"
done
recordings=$(cd "$work/game/userData/recordings" && ls -1 -- *.wrc | sed 's/\.wrc$//' | in_name_order)
: >"$speech_log"
start_program "$program"
window=$(wait_for_window 1280x720)
to_main_menu "$window"
press_until Down "Recordings"
press Return
wait_for_speech "Your recordings. Use up and down arrows to move through the menu. Press enter to activate an item"
wait_for_spoken_count 2
heard=$(walk_menu "$(wc -l <<<"$recordings")")
[[ "$heard" == "$recordings" ]] || fail "the recordings menu lists: $(tr '\n' '|' <<<"$heard"), not: $(tr '\n' '|' <<<"$recordings")"
"$closer" "$window"
wait_for_exit
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"
echo "1 passed, 0 failed"
