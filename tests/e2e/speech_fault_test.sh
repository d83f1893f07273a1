#!/usr/bin/env bash
# The program against a speech daemon that misbehaves, one case a run:
#   slow1400, slow2000  every answer of the daemon comes 1.4 s or 2 s late
#   mute                the daemon takes the connection and never answers
#   hang, fail, exit0   the daemon dies, and its start program hangs, exits 1 or exits 0
#   garbage             the daemon answers the end of every message with a message id that is not a number
#   other               the daemon dies; the program's start program exits 1 at once while
#                       another start brings the daemon 0.8 s later
# It starts with a working daemon in the first-run language menu. While the fault holds, three Down
# keys are pressed: the menu moves once per key, so the last text the daemon gets names the third
# item after the first (with the slow daemons while the fault still holds, else once the daemon
# is back). Once the daemon is back, the next key is heard within the back-off. The error log has
# one entry when speech was lost, none when it was only slow or the daemon was found. Last, with the
# fault again, a key and a window close: the program ends with code 0 at once. The time from the
# close to the end is printed ("close took N ms"); the test allows 3 s, as sanitizer builds on a
# busy machine take their time to end, while the frame that waited on the daemon held it 4 s and
# more.
#
#     speech_fault_test.sh <case> <program> <closer> <fake daemon> <game data>
fault=$1
shift
program=$1
closer=$2
daemon=$3
data=$4
source "$(dirname "$0")/startup_common.sh"

case "$fault" in
  slow1400 | slow2000 | mute | hang | fail | exit0 | garbage | other) ;;
  *) echo "unknown case: $fault" >&2; exit 2 ;;
esac

use_stand_in_daemon "$daemon"
error_logs="$work/game/userData/errorLogs"

# now_ms: the time in milliseconds.
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# stop_daemons: every daemon ends and its socket is gone.
stop_daemons() {
  stop_speech
  [[ -f "$stand_in_pids" ]] && xargs -r kill <"$stand_in_pids" 2>/dev/null || true
  : >"$stand_in_pids"
  local start=$SECONDS
  while waiting_since "$start"; do
    [[ -e "$socket" ]] || return 0
    sleep 0.05
  done
  fail "the daemon's socket stayed after its end"
}

# daemon_with <mode>: the fake daemon in that mode (empty: working) in place of the one running.
daemon_with() {
  stop_daemons
  mkdir -p "$work/run/speech-dispatcher"
  chmod 700 "$work/run"
  "$daemon" "$socket" "$speech_log" ${1:+"$1"} >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  wait_for_daemon_socket
}

# begin_fault: the case's fault.
begin_fault() {
  case "$fault" in
    slow1400) daemon_with delay=1400 ;;
    slow2000) daemon_with delay=2000 ;;
    mute) daemon_with mute ;;
    garbage) daemon_with garbage ;;
    hang | fail | exit0 | other)
      echo "$fault" >"$STAND_IN_MODE"
      stop_daemons
      ;;
  esac
}

# end_fault: a working daemon is back (or can be started again).
end_fault() {
  case "$fault" in
    hang | fail | exit0 | other) rm -f "$STAND_IN_MODE" ;;
    *) daemon_with "" ;;
  esac
}

# wait_for_last_text <text> <seconds>: waits until the daemon's latest text is that one.
wait_for_last_text() {
  local deadline=$(( $(now_ms) + $2 * 1000 ))
  while (( $(now_ms) < deadline )); do
    [[ "$(last_spoken)" == "$1" ]] && return
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before \"$1\" was spoken"
    sleep 0.05
  done
  fail "the daemon's last text is \"$(last_spoken)\", not \"$1\"; spoken: $(spoken | tr '\n' '|')"
}

# tap_times <key> <count>: the key pressed count times in one xdotool run, each press held and
# each release kept for 0.8 s, so that the program sees every press and every release in a frame of
# its own. Nothing it says can tell that it did while the daemon is away, so the hold is long
# enough for a sanitizer build's frame on a machine running twice as many tests as it has cores.
tap_times() {
  local steps=()
  for _ in $(seq "$2"); do steps+=(keydown "$1" sleep 0.8 keyup "$1" sleep 0.8); done
  xdotool "${steps[@]}"
}

# error_log_count: the error logs written so far.
error_log_count() { find "$error_logs" -name '*.log' 2>/dev/null | wc -l; }

start_display
install_data "$data"
languages="$work/game/data/languages"
for name in a1 a2 a3 a4 a5 a6 a7 a8 a9; do cp "$languages/english.lng" "$languages/$name.lng"; done
packs=$(cd "$languages" && ls -1 -- *.lng | sed 's/\.lng$//' | LC_ALL=C sort -f)
item() { sed -n "$(( $1 + 1 ))p" <<<"$packs"; }
daemon_with ""
start_program "$program"
wait_for_speech "Select language."
wait_for_spoken_count 2
[[ "$(last_spoken)" == "$(item 0)" ]] || fail "the menu opened on \"$(last_spoken)\", not \"$(item 0)\""
window=$(wait_for_window 1280x720)
xdotool windowfocus --sync "$window"

# Three keys while the fault holds.
begin_fault
tap_times Down 3
case "$fault" in
  slow1400 | slow2000 | other) wait_for_last_text "$(item 3)" 60 ;;
  *)
    # Nothing reaches a daemon that is away, or that fails each message; the failure is logged.
    start=$SECONDS
    while [[ $(error_log_count) -lt 1 ]] && waiting_since "$start"; do
      sleep 0.1
    done
    [[ $(error_log_count) -ge 1 ]] || fail "the lost speech was not written to the error log"
    ;;
esac
kill -0 "$game_pid" 2>/dev/null || fail "the program ended during the fault"

# The daemon is back: the newest text comes, and the next key is heard within the back-off.
end_fault
wait_for_last_text "$(item 3)" 60
back=$(now_ms)
tap Down
wait_for_last_text "$(item 4)" 30
echo "after the fault, the next key was heard in $(( $(now_ms) - back )) ms"
case "$fault" in
  slow1400 | slow2000 | other) expected_logs=0 ;;
  *) expected_logs=1 ;;
esac
[[ $(error_log_count) -eq $expected_logs ]] ||
  fail "$(error_log_count) error logs, not $expected_logs: $(cat "$error_logs"/*.log 2>/dev/null)"
if (( expected_logs )); then
  grep -q "Speech Dispatcher" "$error_logs"/*.log || fail "the error log does not tell of the daemon: $(cat "$error_logs"/*.log)"
fi

# The fault again, a key, and a window close.
begin_fault
tap Down
"$closer" "$window"
closed=$(now_ms)
wait_for_exit
took=$(( $(now_ms) - closed ))
echo "close took $took ms"
[[ "$exit_status" == "0" ]] || fail "exit status $exit_status after the window was closed"
(( took < 3000 )) || fail "the program took $took ms to end after the window was closed"
echo "1 passed, 0 failed"
