#!/usr/bin/env bash
# Installs what is missing, builds Vantorel in Release, makes its data and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release
cmake --install build/release --prefix build/release/game >/dev/null
# Speech reaches the player through the Speech Dispatcher daemon of this user session.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
[[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]] || speech-dispatcher --spawn || true

cd build/release/game
exec ./Vantorel
