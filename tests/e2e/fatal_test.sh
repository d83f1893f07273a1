#!/usr/bin/env bash
# A fatal error reaches the player and does not hold the program: the text of the box is spoken
# through the screen reader, the box "Fatal error" is shown but nobody has to answer it, and the
# program ends by itself with code 1 within seconds, its error log written. The failure comes from
# outside, in one of these ways (the last argument):
#   main-thread    the default form theme is missing from the installed data, so the start fails;
#   worker-thread  a preloaded stand-in for waitpid makes the wait for the guide's opener, on the
#                  thread that the welcome menu starts for it, throw while the main loop runs on;
#                  keys pressed meanwhile make the menu say nothing that would cut the error off;
#   killed-in-box  as main-thread, but the program is killed (SIGKILL) while its box is shown:
#                  within seconds nothing of the program is left, the box included, and the game
#                  starts again.
program=$1
closer=$2
daemon=$3
data=$4
finder=$5
encrypt=$7
shim=$9
where=${10}
source "$(dirname "$0")/player_common.sh"

told="Fatal error. The application will be terminated"

# parent_of <pid>: the pid of its parent.
parent_of() {
  local stat
  read -r stat <"/proc/$1/stat" 2>/dev/null || return 0
  stat=${stat##*) }
  set -- $stat
  echo "$2"
}

# box_processes: the processes of the program's file two steps below the program.
box_processes() {
  local pid
  for pid in $(game_processes); do
    [[ "$(parent_of "$(parent_of "$pid")")" == "$game_pid" ]] && echo "$pid"
  done
}

# game_processes: the processes that run the program's file: the program and whatever it started
# from its own file.
game_processes() {
  local exe pid
  # Processes that end meanwhile make find fail: what it found is still right.
  for exe in $(find /proc/[0-9]*/exe -maxdepth 0 -lname "$work/game/$(basename "$program")" 2>/dev/null || true); do
    pid=${exe#/proc/}
    echo "${pid%/exe}"
  done
}

start_display
install_data "$data"
start_speech "$daemon"
case "$where" in
  main-thread | killed-in-box)
    store_options "$encrypt" "$english_player"
    rm "$work/game/data/themes/default.wth"
    start_program "$program"
    ;;
  worker-thread)
    store_options "$encrypt" '{"LanguagePackName":"english","FirstLaunch":true,"CheckForUpdatesOnStartup":false}'
    # The guide's opener is a stand-in that opens nothing.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
    chmod 755 "$work/bin/xdg-open"
    export PATH="$work/bin:$PATH"
    # The sanitizer runtime then comes after the stand-in in the list of loaded libraries.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    export LD_PRELOAD="$shim"
    start_program "$program"
    unset LD_PRELOAD
    window=$(wait_for_window 1280x720)
    xdotool windowfocus --sync "$window"
    wait_for_speech "Welcome to Vantorel, a game of ball, bat and breaking things, played by ear."
    press_until Down "Open the player's guide"
    tap Return
    ;;
  *) fail "unknown case $where" ;;
esac

# Spoken, then the box: the program may already be in the box when the text is found.
start=$SECONDS
while waiting_since "$start"; do
  [[ $(spoken | grep -cxF -- "$told" || true) -ge 1 ]] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
[[ $(spoken | grep -cxF -- "$told" || true) -ge 1 ]] || fail "\"$told\" was not spoken; spoken: $(spoken | tr '\n' '|')"
heard=$(date +%s.%N)
if [[ "$where" == killed-in-box ]]; then
  # Killed at once when the window layer started the box's own process (a grandchild of the
  # program, from the program's own file): the box is then being shown.
  start=$SECONDS
  while [[ -z "$(box_processes)" ]] && waiting_since "$start"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its box was shown"
    sleep 0.02
  done
  [[ -n "$(box_processes)" ]] || fail "the box's process never started"
  # The box holds nothing of the game's: not its single-instance lock in particular.
  for pid in $(game_processes); do
    [[ "$pid" == "$game_pid" ]] && continue
    [[ -z "$(find /proc/"$pid"/fd -lname "$work/run/Vantorel.lock" 2>/dev/null)" ]] ||
      fail "the box's process $pid holds the game's lock"
  done
  kill -9 "$game_pid" 2>/dev/null || fail "the program ended by itself before it was killed: $(cat "$work/game.log")"
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  program_left_running() { ! [[ -z "$(game_processes)" && -z "$("$finder" "Fatal error" 2>/dev/null || true)" ]]; }
  start=$SECONDS
  while program_left_running && (( SECONDS - start < 10 )); do
    sleep 0.1
  done
  program_left_running && fail "10 s after the program was killed these are left: $(game_processes) box: $("$finder" "Fatal error" 2>/dev/null)"
  cp "$data/data/themes/default.wth" "$work/game/data/themes/"
  : >"$work/game.log"
  start_program "$program"
  to_main_menu "$(wait_for_window 1280x720)"
  close_program "$closer"
  echo "1 passed, 0 failed"
  exit 0
fi
box=$("$finder" "Fatal error" 2>/dev/null | head -n1 || true)
start=$SECONDS
while waiting_since "$start"; do
  [[ -n "$box" ]] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
  box=$("$finder" "Fatal error" 2>/dev/null | head -n1 || true)
done
[[ -n "$box" ]] || fail "no box \"Fatal error\" was shown"
if [[ "$where" == worker-thread ]]; then
  # The main loop runs on while the error is told: what its menu would say must not cut it off.
  for _ in 1 2 3; do
    kill -0 "$game_pid" 2>/dev/null || break
    xdotool windowfocus "$window" 2>/dev/null || true
    tap Down
  done
fi
# Nobody answers the box.
wait_for_exit
ended=$(date +%s.%N)
[[ "$exit_status" == "1" ]] || fail "exit status $exit_status after the fatal error"
after=$(awk -v a="$heard" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
awk -v t="$after" 'BEGIN { exit !(t <= 20) }' || fail "the program ended $after s after it spoke the error"
echo "the program ended with code 1 $after s after the error was spoken"
start=$SECONDS
while [[ -n "$("$finder" "Fatal error" 2>/dev/null || true)" ]] && waiting_since "$start"; do
  sleep 0.1
done
[[ -z "$("$finder" "Fatal error" 2>/dev/null || true)" ]] || fail "the box outlived the program"
logs=("$work/game/userData/errorLogs/"error*.log)
[[ -f "${logs[0]}" ]] || fail "no error log was written"
case "$where" in
  main-thread) expected="default" ;;
  worker-thread) expected="The wait for a child process failed on a worker thread" ;;
esac
grep -qF -- "$expected" "${logs[0]}" || fail "the error log does not tell the failure: $(cat "${logs[0]}")"
grep -q "Fatal error" "$work/game.log" || fail "the failure was not written to standard error"
after_told=$(sed -n "/^${told}\$/,\$p" "$speech_log" | tail -n +2)
[[ -z "$after_told" ]] || fail "after the error the program said: $(tr '\n' '|' <<<"$after_told")"
echo "1 passed, 0 failed"
