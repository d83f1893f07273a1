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
source "$(dirname "$0")/player_account.sh"

chmod 755 "$work"
start_display
install_data "$data"
store_options "$encrypt" "$english_player"
# The player's runtime folder, where the program takes its lock and finds the daemon.
mkdir -p "$work/run"
chown nobody:nogroup "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
start_speech_for_player "$daemon"
install_program_for_player "$program"
start_installed_program
options_before=$(sha256sum <"$work/game/userData/settings.dat")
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
