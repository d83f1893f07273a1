# Shared set-up of the start-up tests, on top of common.sh: the game's data beside the program, a
# fake Speech Dispatcher that writes what the program says into a log (one text a line, "#CANCEL"
# for a cancel), and waiting for texts and windows.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

speech_log="$work/speech.log"
# Where the fake daemon listens: where the program looks for it in the test's runtime folder,
# unless the test says otherwise.
daemon_socket="$work/run/speech-dispatcher/speechd.sock"
daemon_pid=""
second_pid=""

startup_cleanup() {
  local status=${1:-$?}
  [[ -n "$second_pid" ]] && kill -9 "$second_pid" 2>/dev/null || true
  stop_speech || status=1
  cleanup "$status"
}
trap startup_cleanup EXIT

# stop_speech: ends the fake daemon with SIGTERM, as a test's end does, and returns 1 (printing its
# output) unless it ended cleanly: exit status 0 and no sanitizer report.
stop_speech() {
  [[ -n "$daemon_pid" ]] || return 0
  local pid=$daemon_pid status=0
  daemon_pid=""
  kill "$pid" 2>/dev/null || true
  wait "$pid" || status=$?
  no_sanitizer_report "$work/daemon.log" || return 1
  [[ "$status" == 0 ]] && return 0
  echo "FAIL: the fake speech daemon ended with status $status:" >&2
  cat "$work/daemon.log" >&2
  return 1
}

# install_data <game-data folder>: the game's data files into the program folder.
install_data() {
  [[ -f "$1/data/state.dat" ]] || fail "no game data in $1"
  mkdir -p "$work/game"
  cp -r "$1/." "$work/game/"
}

# start_speech <daemon>: the fake daemon on the socket the program will look for.
start_speech() {
  mkdir -p "$(dirname "$daemon_socket")"
  chmod 700 "$work/run"
  : >"$speech_log"
  "$1" "$daemon_socket" "$speech_log" >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  wait_for_daemon_socket
}

# wait_for_daemon_socket: waits until the fake daemon just started (daemon_pid) listens on
# $daemon_socket.
wait_for_daemon_socket() {
  local start=$SECONDS
  while waiting_since "$start"; do
    [[ -S "$daemon_socket" ]] && return
    kill -0 "$daemon_pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "the fake speech daemon did not start: $(cat "$work/daemon.log")"
}

# tap <key>: one key press, held long enough for the program to see it in a frame of its own (a
# key pressed and released within one frame goes unseen; the display server does not repeat it).
# Where the press makes the program speak, press (player_common.sh) holds the key until it has.
tap() {
  xdotool keydown "$1" sleep 0.4 keyup "$1"
}

# spoken: the texts spoken so far, cancels left out.
spoken() { grep -v '^#CANCEL$' "$speech_log" || true; }

# wait_for_speech <text> <count>: waits until the text was spoken <count> times (default 1).
wait_for_speech() {
  local count=${2:-1} start=$SECONDS
  while waiting_since "$start"; do
    [[ $(spoken | grep -cxF -- "$1" || true) -ge $count ]] && return
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before it said \"$1\""
    sleep 0.1
  done
  fail "\"$1\" was not spoken $count time(s) in $patience s; spoken: $(spoken | tr '\n' '|')"
}

# last_spoken: the latest text.
last_spoken() { spoken | tail -n1; }

# wait_for_spoken_count <n>: waits until n texts were spoken.
wait_for_spoken_count() {
  local start=$SECONDS
  while waiting_since "$start"; do
    [[ $(spoken | wc -l) -ge $1 ]] && return
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before it said $1 texts; spoken: $(spoken | tr '\n' '|')"
    sleep 0.1
  done
  fail "expected $1 spoken texts within $patience s, got: $(spoken | tr '\n' '|')"
}

# wait_for_named_window <finder> <name>: prints the id of a window with exactly that name.
wait_for_named_window() {
  local id start=$SECONDS
  while waiting_since "$start"; do
    id=$("$1" "$2" 2>/dev/null | head -n1 || true)
    [[ -n "$id" ]] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window named \"$2\" appeared within $patience s"
}

# wait_for_pid_exit <pid>: waits for a process of this shell to end; sets pid_status.
pid_status=""
wait_for_pid_exit() {
  local start=$SECONDS
  while waiting_since "$start"; do
    if ! kill -0 "$1" 2>/dev/null; then
      pid_status=0
      wait "$1" || pid_status=$?
      return
    fi
    sleep 0.1
  done
  fail "process $1 ($(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)) did not end within $patience s"
}

# use_stand_in_daemon <fake daemon>: "speech-dispatcher" on PATH is the stand-in start program
# (speech_daemon_stand_in.sh), which starts the fake daemon; every daemon it started ends with the
# test. Sets socket to $daemon_socket. The start program's folder is open to every account, so a
# program run as another account finds it too.
use_stand_in_daemon() {
  stand_in_pids="$work/stand-in.pids"
  stand_in_cleanup() {
    local status=$?
    [[ -f "$stand_in_pids" ]] && xargs -r kill <"$stand_in_pids" 2>/dev/null || true
    # The test's own status goes on to the shared clean-up, which ends with it.
    startup_cleanup "$status"
  }
  trap stand_in_cleanup EXIT
  mkdir -p "$work/bin"
  chmod 755 "$work/bin"
  cp "$(dirname "${BASH_SOURCE[0]}")/speech_daemon_stand_in.sh" "$work/bin/speech-dispatcher"
  chmod 755 "$work/bin/speech-dispatcher"
  export PATH="$work/bin:$PATH"
  export STAND_IN_DAEMON="$1" STAND_IN_LOG="$speech_log" STAND_IN_ARGS="$work/stand-in.args"
  export STAND_IN_PIDS="$stand_in_pids" STAND_IN_REFUSE="$work/refuse" STAND_IN_MODE="$work/stand-in.mode"
  socket=$daemon_socket
}

# use_failing_daemon: "speech-dispatcher" on PATH fails at once, as a daemon that cannot start, so
# that a program that finds no daemon starts nothing real.
use_failing_daemon() {
  mkdir -p "$work/bin"
  chmod 755 "$work/bin"
  printf '#!/bin/sh\nexit 1\n' >"$work/bin/speech-dispatcher"
  chmod 755 "$work/bin/speech-dispatcher"
  export PATH="$work/bin:$PATH"
}
