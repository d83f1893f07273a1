#!/usr/bin/env bash
# The tests' display stays as it is when its last client leaves. An X server that resets at that
# moment drops connections that come in meanwhile: a program the test starts right after another
# one ended (or after the test's last look at the windows) then finds no display and never shows a
# window. A name given to the root window shows whether the server reset.
source "$(dirname "$0")/common.sh"

start_display
eval "$(xdotool getmouselocation --shell)"
root=$WINDOW
xdotool set_window --name "kept" "$root" || fail "the root window could not be named"
# The client above has left; a reset would follow at once. This pause only gives it time to happen.
sleep 1
name=$(xdotool getwindowname "$root" 2>&1) || fail "the display could not be reached after its last client left: $name"
[[ "$name" == "kept" ]] || fail "the display reset when its last client left (the root window's name is \"$name\")"
echo "1 passed, 0 failed"
