#!/usr/bin/env bash
# Key-to-sample latency of the running game (what it measures: bench/key_to_sample.cpp). The game
# starts for the first time in a private folder under its own Xvfb display, with a fake Speech
# Dispatcher, on SDL's dummy driver with the device_stamp writer preloaded. Needs a Release build
# with the tests (they build the fake daemon and the window closer):
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=ON
#   cmake --build build/release --target Vantorel vantorel_game_data fake_speech_daemon close_window \
#     bench_key_to_sample
#   bench/key_to_sample.sh build/release [keys]
build=$(cd "$1" && pwd)
keys=${2:-200}
source "$(dirname "$0")/../tests/e2e/startup_common.sh"

measure_pid=""
measure_cleanup() {
  [[ -n "$measure_pid" ]] && kill "$measure_pid" 2>/dev/null || true
  startup_cleanup
}
trap measure_cleanup EXIT

start_display
install_data "$build/game-data"
start_speech "$build/bin/fake_speech_daemon"
mkfifo "$work/stamps" "$work/control"
# The measurement listens on the stamp pipe before the game opens its device.
"$build/bin/bench_key_to_sample" "$work/stamps" "$keys" <"$work/control" &
measure_pid=$!
exec 4>"$work/control"
DEVICE_STAMP_FILE="$work/stamps" LD_PRELOAD="$build/bin/libdevice_stamp.so" start_program "$build/bin/Vantorel"
wait_for_speech "Select language."
wait_for_spoken_count 2
window=$(wait_for_window 1280x720)
xdotool windowfocus --sync "$window"
echo go >&4
wait "$measure_pid" || fail "the measurement failed"
measure_pid=""
"$build/bin/close_window" "$window"
wait_for_exit 20
