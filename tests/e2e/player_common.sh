# Shared steps of the player tests, on top of startup_common.sh: stored options written as an
# earlier run would have left them, key presses that wait for what they make the program say, and
# the way from the logo to the main menu. Keys go to the window that has the focus.
source "$(dirname "${BASH_SOURCE[0]}")/startup_common.sh"

# store_options <encrypt tool> <json>: "userData/settings.dat" holding these options (the others
# keep their defaults).
store_options() {
  mkdir -p "$work/game/userData"
  printf '%s' "$2" >"$work/options.json"
  "$1" file "$work/options.json" "$work/game/userData/settings.dat" --setting options >/dev/null ||
    fail "the options could not be written"
}

# The options of a player who chose English earlier and checks for updates only by hand.
english_player='{"LanguagePackName":"english","FirstLaunch":false,"CheckForUpdatesOnStartup":false}'

# press <key>: one key press, held until it made the program say something new, so that however
# long the program's frames take it sees the key down in one of them.
press() {
  local before start=$SECONDS
  before=$(spoken | wc -l)
  xdotool keydown "$1"
  while waiting_since "$start"; do
    if [[ $(spoken | wc -l) -gt $before ]]; then
      xdotool keyup "$1"
      return
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended after $1"
    sleep 0.05
  done
  xdotool keyup "$1"
  fail "$1 made the program say nothing within $patience s; spoken: $(spoken | tr '\n' '|')"
}

# press_until <key> <text>: presses the key until the latest text holds the text.
press_until() {
  for _ in $(seq 30); do
    press "$1"
    [[ "$(last_spoken)" == *"$2"* ]] && return
  done
  fail "\"$2\" was never reached with $1; spoken: $(spoken | tr '\n' '|')"
}

# walk_menu <count>: prints the current item and the next count - 1, each reached with Down.
walk_menu() {
  last_spoken
  for _ in $(seq $(( $1 - 1 ))); do
    press Down
    last_spoken
  done
}

# to_main_menu <window>: from the logo (without the update check) to the main menu; Return cuts
# the logo short once the logo screen is up, else the logo plays to its end.
to_main_menu() {
  xdotool windowfocus --sync "$1"
  tap Return
  wait_for_speech "Start game"
}

# wait_for_restart <program>: once the program has ended to start itself again, finds the new
# process (no child of this shell) and makes it game_pid.
wait_for_restart() {
  local start=$SECONDS
  game_pid=""
  while waiting_since "$start"; do
    game_pid=$(pgrep -f -x "$work/game/./$(basename "$1")" | head -n1 || true)
    [[ -n "$game_pid" ]] && return
    sleep 0.1
  done
  fail "the program did not start again within $patience s"
}

# close_program <closer>: closes the program's window and waits for the program, a child of this
# shell or not, to end.
close_program() {
  local start=$SECONDS
  "$1" "$(wait_for_window 1280x720)"
  while kill -0 "$game_pid" 2>/dev/null && waiting_since "$start"; do
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the program did not end within $patience s of its window being closed"
  game_pid=""
}
