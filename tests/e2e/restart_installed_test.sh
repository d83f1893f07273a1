#!/usr/bin/env bash
# Resetting the options of an installed copy: the player (an account of its own, here "nobody")
# owns neither the program nor its folder, which is read-only to it; only userData is the
# player's. The last argument says what the restart meets:
#   runs            the program can be run as it is: the restart starts it again, though its mode
#                   cannot be changed, and the new process has default options;
#   cannot-start    the program can no longer be run by the player (its mode changed under the
#                   running game): the restart fails, the options are as they were, the failure
#                   is spoken and logged, and the game goes on.
program=$1
closer=$2
daemon=$3
data=$4
encrypt=$7
where=${9}
source "$(dirname "$0")/player_common.sh"

# The player runs nothing from the project's source or build tree: a clone in a folder that only
# root may open (a home folder, a private temporary folder) is out of the player's reach. The
# player's processes see both trees as empty folders that no account may open, so whatever they
# still took from there fails this test wherever the project is cloned.
source_tree=$(cd "$(dirname "$0")/../.." && pwd -P)
build_tree=$(cd "$(dirname "$data")" && pwd -P)
player=(unshare --mount --propagation private -- bash -c '
  for tree in "$1" "$2"; do
    [[ -d "$tree" ]] || continue
    mount -t tmpfs -o ro,mode=000 hidden "$tree" || exit 125
  done
  shift 2
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"' hide_project_trees "$build_tree" "$source_tree")

# player_copy <file> <mode>: prints the path of a copy of the file, in the test's folder, that the
# player may use.
player_copy() {
  mkdir -p "$work/player"
  chmod 755 "$work/player"
  cp "$1" "$work/player/"
  chmod "$2" "$work/player/$(basename "$1")"
  echo "$work/player/$(basename "$1")"
}

# The sanitizer's suppressions are read by every process the player starts, from a copy.
if [[ "${TSAN_OPTIONS:-}" == *suppressions=* ]]; then
  suppressions=${TSAN_OPTIONS#*suppressions=}
  suppressions=${suppressions%%:*}
  export TSAN_OPTIONS=${TSAN_OPTIONS/"suppressions=$suppressions"/"suppressions=$(player_copy "$suppressions" 644)"}
fi

# start_speech_for_player <daemon>: the fake daemon, run as the player from a copy, in the
# player's runtime folder.
start_speech_for_player() {
  local daemon
  daemon=$(player_copy "$1" 755)
  mkdir -p "$work/run"
  chown nobody:nogroup "$work/run"
  chmod 700 "$work/run"
  : >"$speech_log"
  chmod 666 "$speech_log"
  "${player[@]}" mkdir -p "$work/run/speech-dispatcher"
  "${player[@]}" "$daemon" "$work/run/speech-dispatcher/speechd.sock" "$speech_log" >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  wait_for_daemon_socket
}

# start_installed_program <executable>: the program in a folder of root's, read-only to the player,
# started as the player.
start_installed_program() {
  cp "$1" "$work/game/"
  chmod 755 "$work/game/$(basename "$1")"
  mkdir -p "$work/game/userData"
  chown -R nobody:nogroup "$work/game/userData"
  chown -R root:root "$work/game"
  chown -R nobody:nogroup "$work/game/userData"
  chmod 555 "$work/game"
  export XDG_RUNTIME_DIR="$work/run"
  export SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  : >"$work/game.log"
  chmod 666 "$work/game.log"
  "${player[@]}" "$work/game/$(basename "$1")" >>"$work/game.log" 2>&1 &
  game_pid=$!
}

chmod 755 "$work"
start_display
install_data "$data"
store_options "$encrypt" "$english_player"
start_speech_for_player "$daemon"
start_installed_program "$program"
options_before=$(sha256sum <"$work/game/userData/settings.dat")
executable="$work/game/$(basename "$program")"
[[ "$(stat -c %U "$executable")" == root ]] || fail "the program is the player's"
"${player[@]}" test -w "$work/game" && fail "the program folder is writable for the player"

window=$(wait_for_window 1280x720)
to_main_menu "$window"
press_until Down "Options"
press Return
press_until Tab "Reset the options to their defaults"
press Return
press_until Tab "Yes"
[[ "$where" == cannot-start ]] && chmod 744 "$executable"
tap Return

case "$where" in
  runs)
    wait_for_exit
    [[ "$exit_status" == "0" ]] || fail "exit status $exit_status of the restarting program"
    wait_for_restart "$program"
    [[ "$(stat -c %u "/proc/$game_pid")" == "$(id -u nobody)" ]] || fail "the new process is not the player's"
    wait_for_speech "Select language."
    [[ ! -e "$work/game/userData/settings.dat" ]] || fail "the options were not reset"
    [[ "$(stat -c %a "$executable")" == 755 ]] || fail "the program's mode changed"
    ;;
  cannot-start)
    wait_for_speech "The game could not restart. Your options and progress are kept; the details were written to the error log in the folder userData."
    [[ -f "$work/game/userData/settings.dat" ]] || fail "the options were lost"
    [[ "$(sha256sum <"$work/game/userData/settings.dat")" == "$options_before" ]] || fail "the options changed"
    logs=("$work/game/userData/errorLogs/"error*.log)
    [[ -f "${logs[0]}" ]] || fail "the failed restart was not logged"
    grep -q "Permission denied" "${logs[0]}" || fail "the error log does not say why: $(cat "${logs[0]}")"
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended after the failed restart"
    ;;
  *) fail "unknown case $where" ;;
esac

close_program "$closer"
echo "1 passed, 0 failed"
