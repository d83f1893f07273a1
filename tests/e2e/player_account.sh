# Shared steps of the tests that play as an account of its own (here "nobody"), on top of
# player_common.sh: the player's processes, copies of what they run, the fake daemon run as the
# player and the program installed in a folder of root's. The test sets data (the game-data folder
# of the build) before it sources this file.
source "$(dirname "${BASH_SOURCE[0]}")/player_common.sh"

# The player runs nothing from the project's source or build tree: a clone in a folder that only
# root may open (a home folder, a private temporary folder) is out of the player's reach. The
# player's processes see both trees as empty folders that no account may open, so whatever they
# still took from there fails the test wherever the project is cloned.
source_tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
build_tree=$(cd "$(dirname "$data")" && pwd -P)
player=(unshare --mount --propagation private -- bash -c '
  for tree in "$1" "$2"; do
    [[ -d "$tree" ]] || continue
    mount -t tmpfs -o ro,mode=000 hidden "$tree" || exit 125
  done
  shift 2
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"' hide_project_trees "$build_tree" "$source_tree")

# player_copy <file> <mode> [name]: prints the path of a copy of the file (under its own name
# unless given), in the test's folder, that the player may use.
player_copy() {
  local copy="$work/player/${3:-$(basename "$1")}"
  mkdir -p "$work/player"
  chmod 755 "$work/player"
  cp "$1" "$copy"
  chmod "$2" "$copy"
  echo "$copy"
}

# The sanitizer's suppressions are read by every process the player starts, from a copy.
if [[ "${TSAN_OPTIONS:-}" == *suppressions=* ]]; then
  suppressions=${TSAN_OPTIONS#*suppressions=}
  suppressions=${suppressions%%:*}
  export TSAN_OPTIONS=${TSAN_OPTIONS/"suppressions=$suppressions"/"suppressions=$(player_copy "$suppressions" 644)"}
fi

# start_speech_for_player <daemon>: the fake daemon, run as the player from a copy, on
# $daemon_socket; the player makes the socket's folder.
start_speech_for_player() {
  local daemon
  daemon=$(player_copy "$1" 755)
  : >"$speech_log"
  chmod 666 "$speech_log"
  "${player[@]}" mkdir -p "$(dirname "$daemon_socket")"
  "${player[@]}" "$daemon" "$daemon_socket" "$speech_log" >"$work/daemon.log" 2>&1 &
  daemon_pid=$!
  wait_for_daemon_socket
}

# install_program_for_player <executable>: the program in a folder of root's, read-only to the
# player; only userData is the player's. Sets executable to the installed program.
install_program_for_player() {
  executable="$work/game/$(basename "$1")"
  cp "$1" "$work/game/"
  chmod 755 "$executable"
  mkdir -p "$work/game/userData"
  chown -R nobody:nogroup "$work/game/userData"
  chown -R root:root "$work/game"
  chown -R nobody:nogroup "$work/game/userData"
  chmod 555 "$work/game"
}

# start_installed_program [word...]: the installed program started as the player; the words (an
# env command that sets the player's environment, say) come before it.
start_installed_program() {
  export SDL_AUDIODRIVER=dummy
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  : >"$work/game.log"
  chmod 666 "$work/game.log"
  "${player[@]}" "$@" "$executable" >>"$work/game.log" 2>&1 &
  game_pid=$!
}
