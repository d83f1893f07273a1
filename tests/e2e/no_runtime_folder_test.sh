#!/usr/bin/env bash
# A player whose session has no runtime folder (XDG_RUNTIME_DIR unset, as after su or sudo -u, or
# in a container started with a bare user id) plays all the same. The player is an account of its
# own ("nobody") running the program installed in a folder of root's; neither XDG_RUNTIME_DIR nor
# XDG_CACHE_HOME is set, HOME is given and the shared temporary folder is one of the test's. The
# last argument says what the player has:
#   no-home       a home folder that does not exist and cannot be made: the game takes its lock in
#                 the temporary folder, "Vantorel-<user id>.lock", and reaches its main menu; a
#                 second copy finds it running and shows the "Error" box, and ends with code 0
#                 once the box is closed, while the first runs on. With no cache folder no daemon
#                 can be reached, and the one the game would start fails.
#   speech        a home folder of its own, where the daemon listens on
#                 "<home>/.cache/speech-dispatcher/speechd.sock" (its default for such an
#                 account): the game is heard there up to its main menu, writes no error log and
#                 holds its lock in "<home>/.cache/Vantorel/Vantorel.lock".
#   daemon-start  as speech, but no daemon runs: the game starts one ("speech-dispatcher", here a
#                 stand-in that starts the fake daemon) with that socket path and is heard.
program=$1
closer=$2
daemon=$3
data=$4
finder=$5
encrypt=$7
case=${9}
source "$(dirname "$0")/player_account.sh"

# lock_held <file>: true when the file exists and another process holds its lock. The file is
# opened read-only and never made: flock on a name would make a missing file, and in a shared
# temporary folder a system may refuse even root to open another account's file for creation.
lock_held() {
  local status=0
  [[ -f "$1" ]] || return 1
  flock -n -E 75 9 9<"$1" 2>/dev/null || status=$?
  [[ "$status" == 75 ]]
}

# check_lock <file>: the program's lock is that file, the player's, and held.
check_lock() {
  [[ -f "$1" ]] || fail "no lock file $1; the player's folders hold: $(find "$home" "$work/tmp" 2>&1 | tr '\n' ' ')"
  [[ "$(stat -c %u "$1")" == "$(id -u nobody)" ]] || fail "the lock file $1 is not the player's"
  lock_held "$1" || fail "the game does not hold its lock $1"
}

# no_error_box: fails when an "Error" box is shown.
no_error_box() {
  [[ -z "$("$finder" "Error" 2>/dev/null || true)" ]] ||
    fail "the game refused to start: an \"Error\" box is shown; its output: $(tail -n1 "$work/game.log")"
}

# no_error_log: fails when the program wrote an error log.
no_error_log() {
  local logs
  logs=$(cat "$work/game/userData/errorLogs/"* 2>/dev/null || true)
  [[ -z "$logs" ]] || fail "the program wrote an error log: $logs"
}

chmod 755 "$work"
start_display
install_data "$data"
# A player who chose English earlier: the game opens with the logo, then the main menu.
store_options "$encrypt" "$english_player"
# The shared temporary folder, open to every account.
mkdir -m 1777 "$work/tmp"
case "$case" in
  no-home)
    # Its parent is root's: the player cannot make the home folder.
    mkdir -m 755 "$work/homes"
    home="$work/homes/player"
    ;;
  speech | daemon-start)
    home="$work/home"
    mkdir -m 700 "$home"
    chown nobody:nogroup "$home"
    daemon_socket="$home/.cache/speech-dispatcher/speechd.sock"
    ;;
  *) fail "unknown case $case" ;;
esac
case "$case" in
  no-home | speech) use_failing_daemon ;;
  daemon-start)
    use_stand_in_daemon "$(player_copy "$daemon" 755)"
    # The stand-in and the daemons it starts run as the player.
    : >"$speech_log"
    : >"$STAND_IN_ARGS"
    : >"$STAND_IN_PIDS"
    chmod 666 "$speech_log" "$STAND_IN_ARGS" "$STAND_IN_PIDS"
    ;;
esac
[[ "$case" == speech ]] && start_speech_for_player "$daemon"

# The player's environment: no runtime folder, no cache folder of its own naming.
player_env=(env -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME HOME="$home" TMPDIR="$work/tmp")
install_program_for_player "$program"
start_installed_program "${player_env[@]}"

case "$case" in
  no-home)
    lock="$work/tmp/Vantorel-$(id -u nobody).lock"
    start=$SECONDS
    while ! lock_held "$lock" && waiting_since "$start"; do
      no_error_box
      kill -0 "$game_pid" 2>/dev/null || fail "the program ended at start: $(tail -n1 "$work/game.log")"
      sleep 0.1
    done
    window=$(wait_for_window 1280x720)
    no_error_box
    check_lock "$lock"
    [[ ! -e "$home" ]] || fail "the game made the home folder $home"

    # Nothing is heard without a daemon, so the main menu shows by the lock: the game renews it
    # every few seconds once its data is loaded, which is when the logo gives way to the main menu,
    # and makes its file again when it was removed. Return cuts the logo short (else it plays to
    # its end and the main menu follows).
    xdotool windowfocus --sync "$window"
    tap Return
    rm "$lock"
    start=$SECONDS
    while ! lock_held "$lock" && waiting_since "$start"; do
      kill -0 "$game_pid" 2>/dev/null || fail "the program ended on its way to the main menu: $(tail -n1 "$work/game.log")"
      sleep 0.1
    done
    lock_held "$lock" || fail "the game did not take its lock again within $patience s: it did not reach its main menu"
    check_lock "$lock"
    no_error_box

    # A second copy of the same player finds the first running.
    "${player[@]}" "${player_env[@]}" "$executable" >"$work/second.log" 2>&1 &
    second_pid=$!
    box=$(wait_for_named_window "$finder" "Error")
    kill -0 "$second_pid" 2>/dev/null || fail "the second copy ended before its box was closed"
    "$closer" "$box"
    wait_for_pid_exit "$second_pid"
    second_pid=""
    [[ "$pid_status" == 0 ]] || { cat "$work/second.log" >&2; fail "the second copy ended with $pid_status"; }
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "the first copy ended"
    check_lock "$lock"
    ;;
  speech)
    window=$(wait_for_window 1280x720)
    to_main_menu "$window"
    check_lock "$home/.cache/Vantorel/Vantorel.lock"
    no_error_log
    ;;
  daemon-start)
    window=$(wait_for_window 1280x720)
    # From the logo to the main menu, where the game is heard at the latest; its first text starts
    # the daemon.
    xdotool windowfocus --sync "$window"
    tap Return
    start=$SECONDS
    while [[ ! -s "$STAND_IN_ARGS" ]] && waiting_since "$start"; do
      kill -0 "$game_pid" 2>/dev/null || fail "the program ended before it started a daemon"
      sleep 0.1
    done
    [[ -s "$STAND_IN_ARGS" ]] || fail "the game started no daemon within $patience s"
    started_as=$(paste -sd ' ' "$STAND_IN_ARGS")
    [[ "$(head -n1 "$STAND_IN_ARGS")" == --spawn ]] || fail "the daemon was started as: $started_as"
    [[ "$(grep -x -A1 -- --socket-path "$STAND_IN_ARGS" | sed -n 2p)" == "$daemon_socket" ]] ||
      fail "the daemon was started as: $started_as; its socket belongs at $daemon_socket"
    wait_for_speech "Start game"
    [[ -S "$daemon_socket" ]] || fail "no daemon listens on $daemon_socket"
    check_lock "$home/.cache/Vantorel/Vantorel.lock"
    no_error_log
    ;;
esac

close_program "$closer"
[[ "$case" == no-home ]] || no_error_log
echo "1 passed, 0 failed"
