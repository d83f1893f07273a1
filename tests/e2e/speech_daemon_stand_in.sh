#!/usr/bin/env bash
# Stands in for "speech-dispatcher" on PATH in the speech daemon test. Called as the program calls
# the daemon ("--spawn ... --socket-path <socket>"), it notes its arguments, starts the fake daemon
# on that socket and ends once the socket is there, as the real one ends once its daemon listens.
# While the file named by STAND_IN_REFUSE exists it starts nothing and fails, as a daemon that
# cannot start. While the file named by STAND_IN_MODE (optional) holds one of these words, it
# misbehaves so: "hang" never ends and starts nothing; "fail" ends at once with exit code 1 and
# "exit0" with 0, starting nothing; "other" ends at once with exit code 1, as a second start does
# while a first one is under way, and the daemon comes 0.8 s later, as if started by another
# program. Settings come from the test's environment, which the program passes on:
#   STAND_IN_DAEMON  the fake daemon program     STAND_IN_LOG   its log of spoken texts
#   STAND_IN_ARGS    where the arguments go      STAND_IN_PIDS  where the daemons' pids go
#   STAND_IN_REFUSE  see above                   STAND_IN_MODE  see above
set -u
printf '%s\n' "$@" >"$STAND_IN_ARGS"
[[ -e "$STAND_IN_REFUSE" ]] && exit 1
mode=""
[[ -n "${STAND_IN_MODE:-}" && -f "$STAND_IN_MODE" ]] && read -r mode <"$STAND_IN_MODE"
case "$mode" in
  hang) exec sleep 600 ;;
  fail) exit 1 ;;
  exit0) exit 0 ;;
esac
socket=""
spawn=no
while (($#)); do
  case "$1" in
    --spawn) spawn=yes ;;
    --socket-path) shift; socket=${1:-} ;;
  esac
  shift
done
[[ "$spawn" == yes && -n "$socket" ]] || exit 2
mkdir -p "$(dirname "$socket")"
if [[ "$mode" == other ]]; then
  (sleep 0.8; exec "$STAND_IN_DAEMON" "$socket" "$STAND_IN_LOG") </dev/null >/dev/null 2>&1 &
  echo $! >>"$STAND_IN_PIDS"
  exit 1
fi
"$STAND_IN_DAEMON" "$socket" "$STAND_IN_LOG" </dev/null >/dev/null 2>&1 &
echo $! >>"$STAND_IN_PIDS"
for _ in $(seq 100); do
  [[ -S "$socket" ]] && exit 0
  sleep 0.05
done
exit 1
