#!/usr/bin/env bash
# Installs what is missing, builds Vantorel in Release, makes its data and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release
cmake --install build/release --prefix build/release/game >/dev/null
cd build/release/game
exec ./Vantorel
