#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON -DVANTOREL_SANITIZE=ON
cmake --build build/test
cd build/test
ctest --output-on-failure --timeout 300 -j "$(nproc)"
