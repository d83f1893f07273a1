#!/usr/bin/env bash
# A longer fuzzing run: builds the libFuzzer harnesses (tests/fuzz) in build/fuzz with clang and
# fuzzes each named harness, or every one, for the given seconds (600 by default), one after the
# other, each on its committed corpus plus what earlier runs found.
#
#     tools/fuzz.sh [-t seconds] [harness...]        e.g. tools/fuzz.sh -t 3600 recording
#
# New inputs are kept in build/fuzz/fuzz-corpus/<harness>/; an input that makes a harness fail is
# written to build/fuzz/fuzz-artifacts/<harness>/ and the run stops there. Once the fault is fixed,
# copy that input into tests/fuzz/corpus/<harness>/, where every run of ./test.sh replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: some harnesses work inside a scratch folder of their own.
root=$PWD

seconds=600
if [[ "${1:-}" == "-t" ]]; then
  seconds=$2
  shift 2
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVANTOREL_FUZZ=ON >/dev/null
cmake --build build/fuzz -j 4

harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  for corpus in tests/fuzz/corpus/*/; do harnesses+=("$(basename "$corpus")"); done
fi
for harness in "${harnesses[@]}"; do
  mkdir -p "$root/build/fuzz/fuzz-corpus/$harness" "$root/build/fuzz/fuzz-artifacts/$harness"
  echo "== $harness: $seconds s"
  "$root/build/fuzz/bin/fuzz_$harness" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$root/build/fuzz/fuzz-artifacts/$harness/" \
    "$root/build/fuzz/fuzz-corpus/$harness" "$root/tests/fuzz/corpus/$harness"
done
