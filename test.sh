#!/usr/bin/env bash
# What CI runs. Installs what is missing, then builds and tests four configurations, one after the
# other; a failure in any of them fails the script, after the others have run:
#   build/test     AddressSanitizer and UndefinedBehaviorSanitizer: every test (ctest)
#   build/tsan     ThreadSanitizer: every test (ctest), reports in our code fail their test
#   build/fuzz     the libFuzzer harnesses of the loaders (clang): each over its committed corpus,
#                  then fuzzing for a few seconds (tests/fuzz/CMakeLists.txt)
#   build/windows  the Windows speech back ends, cross-built with MinGW-w64 and tested under Wine
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test

failed=()

# run_configuration <name> <ctest arguments...>: builds build/<name> as configured before, runs
# its tests and notes a failure.
run_configuration() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  if ! cmake --build "build/$name" || ! (cd "build/$name" && ctest --output-on-failure "$@"); then
    failed+=("$name")
  fi
  echo "== $name: built and tested in $((SECONDS - start)) s"
}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON -DVANTOREL_SANITIZE=ON
run_configuration test --timeout 300 -j "$(nproc)"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON -DVANTOREL_TSAN=ON
run_configuration tsan --timeout 300 -j "$(nproc)"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVANTOREL_FUZZ=ON
run_configuration fuzz --timeout 300 -j "$(nproc)"

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/Windows-MinGW-w64.cmake \
  -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON
run_configuration windows --timeout 300

if ((${#failed[@]})); then
  echo "FAILED configurations: ${failed[*]}" >&2
  exit 1
fi
