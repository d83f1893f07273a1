#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through ctest; then cross-builds the Windows
# back ends and runs their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON -DVANTOREL_SANITIZE=ON
cmake --build build/test
(cd build/test && ctest --output-on-failure --timeout 300 -j "$(nproc)")
# The Windows back ends, cross-built with MinGW-w64 and tested under Wine.
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/Windows-MinGW-w64.cmake \
  -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON
cmake --build build/windows
(cd build/windows && ctest --output-on-failure --timeout 300)
