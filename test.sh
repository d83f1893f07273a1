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
# What each failed configuration left for the summary at the end: its failing tests with the
# first lines of each one's output, or the first lines of its build failure.
report=$(mktemp)
trap 'rm -f "$report"' EXIT

# Every process a test starts carries this mark in its environment (the game passes its
# environment on to what it starts), so that a process left running can be found at the end.
export VANTOREL_TEST_RUN="$$-$RANDOM$RANDOM"

# left_running: names every process that carries this run's mark, this script aside.
left_running() {
  local environ pid
  # One grep reads every process's environment: a process at a time takes seconds on a busy machine.
  for environ in $(grep -lzx "VANTOREL_TEST_RUN=$VANTOREL_TEST_RUN" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ "$pid" == "$$" ]] && continue
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}

# failed_tests_of <ctest output>: for each test named under "The following tests FAILED", its
# name and the first lines of the output that ctest printed for it.
failed_tests_of() {
  # name is the caller's too (bash's locals are seen by what a function calls): declared here, the
  # caller's configuration name is left as it was.
  local names name
  names=$(sed -n '/The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \(.*\) (.*$/\1/p' "$1")
  while IFS= read -r name; do
    [[ -n "$name" ]] || continue
    echo "-- $name"
    awk -v name="$name" '
      /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { inside = (index($0, ": " name " ") > 0); shown = 0; next }
      /^[0-9]+% tests passed/ { inside = 0 }
      /^(Running main\(\) from|Note: Google Test filter|\[[=-]+\]|\[ RUN +\])/ { next }
      inside && shown < 15 { print "   " $0; shown++ }' "$1"
  done <<<"$names"
}

# run_configuration <name> <ctest arguments...>: builds build/<name> as configured before, runs
# its tests and notes a failure, with what failed, for the summary.
run_configuration() {
  local name=$1 start=$SECONDS log="build/$1/test-output.log" left
  shift
  echo "== $name"
  if ! cmake --build "build/$name" 2>&1 | tee "build/$name/build-output.log"; then
    failed+=("$name")
    { echo "== $name: the build failed:"; grep -A 12 -m 3 '^FAILED: ' "build/$name/build-output.log"; } >>"$report"
  elif ! (cd "build/$name" && ctest --output-on-failure "$@") 2>&1 | tee "$log"; then
    failed+=("$name")
    { echo "== $name: failed tests:"; failed_tests_of "$log"; } >>"$report"
  fi
  left=$(left_running)
  if [[ -n "$left" ]]; then
    failed+=("$name (processes left running)")
    { echo "== $name: tests left these processes running (now ended):"; echo "$left"; } >>"$report"
    awk '{ print $1 }' <<<"$left" | xargs -r kill -9 2>/dev/null || true
  fi
  echo "== $name: built and tested in $((SECONDS - start)) s"
}

# Many tests spend most of their time waiting for another process (a daemon's answer, a window, a
# restart), so twice as many tests as cores run at once to keep the cores busy. The fuzzers fuzz
# for a fixed time, so they keep one core each.
jobs=$(( $(nproc) * 2 ))

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON -DVANTOREL_SANITIZE=ON
run_configuration test --timeout 300 -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON -DVANTOREL_TSAN=ON
run_configuration tsan --timeout 300 -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVANTOREL_FUZZ=ON
run_configuration fuzz --timeout 300 -j "$(nproc)"

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/Windows-MinGW-w64.cmake \
  -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_TESTS=ON
run_configuration windows --timeout 300

if ((${#failed[@]})); then
  cat "$report" >&2
  echo "FAILED configurations: ${failed[*]}" >&2
  exit 1
fi
