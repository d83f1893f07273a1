#!/usr/bin/env bash
# A fatal error reaches the player and does not hold the program: the text of the box is spoken
# through the screen reader, the box "Fatal error" is shown but nobody has to answer it, and the
# program ends by itself with code 1 within seconds, its error log written. The failure comes from
# outside, in one of two ways (the last argument):
#   main-thread    the default form theme is missing from the installed data, so the start fails;
#   worker-thread  a preloaded stand-in for waitpid makes the wait for the guide's opener, on the
#                  thread that the welcome menu starts for it, throw while the main loop runs on.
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

start_display
install_data "$data"
start_speech "$daemon"
case "$where" in
  main-thread)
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
box=$("$finder" "Fatal error" 2>/dev/null | head -n1 || true)
start=$SECONDS
while waiting_since "$start"; do
  [[ -n "$box" ]] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
  box=$("$finder" "Fatal error" 2>/dev/null | head -n1 || true)
done
[[ -n "$box" ]] || fail "no box \"Fatal error\" was shown"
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
echo "1 passed, 0 failed"
