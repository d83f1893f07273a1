#!/usr/bin/env bash
# Installs what is missing, builds Vantorel in Release, installs the program folder
# build/Vantorel (outside CMake's build tree, build/release) and starts the game there.
set -euo pipefail
cd "$(dirname "$0")"
build=build/release
program=build/Vantorel
./tools/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"
# The program folder used to lie inside the build tree: the player's files move along with it.
earlier="$build/game/userData"
if [[ -d "$earlier" && ! -e "$program/userData" ]]; then
  mkdir -p "$program"
  mv "$earlier" "$program/userData"
fi
cmake --install "$build" --prefix "$program" >/dev/null
# Speech reaches the player through the Speech Dispatcher daemon of this user session.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
[[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]] || speech-dispatcher --spawn || true

cd "$program"
exec ./Vantorel
