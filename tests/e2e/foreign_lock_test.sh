#!/usr/bin/env bash
# Without a runtime folder (XDG_RUNTIME_DIR unset) the single-instance lock lives in a folder of the
# player's own, under the home folder: a file that another account put in the shared temporary
# folder, under the name a lock there would have, keeps nobody from playing. The game starts: it
# takes its lock, shows no "Error" box, and runs until its window is closed.
program=$1
closer=$2
data=$4
finder=$5
source "$(dirname "$0")/player_common.sh"

start_display
install_data "$data"
# The shared temporary folder holds another account's file of the lock's old name.
mkdir -p -m 1777 "$work/tmp"
foreign="$work/tmp/Vantorel-$(id -u).lock"
: >"$foreign"
chown nobody:nogroup "$foreign"
chmod 644 "$foreign"
mkdir -p -m 700 "$work/home"
# No daemon can be reached without a runtime folder; the one the program would start fails.
use_failing_daemon
cp "$program" "$work/game/"
env -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME HOME="$work/home" TMPDIR="$work/tmp" \
  SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$work/game/$(basename "$program")" >>"$work/game.log" 2>&1 &
game_pid=$!

lock="$work/home/.cache/Vantorel/Vantorel.lock"
start=$SECONDS
while [[ ! -f "$lock" ]] && waiting_since "$start"; do
  [[ -z "$("$finder" "Error" 2>/dev/null || true)" ]] || fail "the game refused to start: an \"Error\" box is shown"
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended at start"
  sleep 0.1
done
[[ -f "$lock" ]] || fail "no lock file under the home folder: $(find "$work/home" 2>&1 | tr '\n' ' ')"
[[ "$(stat -c %a "$(dirname "$lock")")" == 700 ]] || fail "the lock's folder is open to other accounts"
flock -n "$lock" true && fail "the game does not hold its lock"
window=$(wait_for_window 1280x720)
sleep 1
[[ -z "$("$finder" "Error" 2>/dev/null || true)" ]] || fail "the game refused to start: an \"Error\" box is shown"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended at start"
close_program "$closer"
echo "1 passed, 0 failed"
