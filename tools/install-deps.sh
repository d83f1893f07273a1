#!/usr/bin/env bash
# Installs the Debian packages that building (and, with --test, testing) Vantorel needs.
# Runs apt-get only when something is missing, so a prepared machine starts at once.
set -euo pipefail

build_packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libvorbis-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libmsgpack-dev libbrotli-dev libfmt-dev
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng xdg-utils
  # LLVM's linker: links quicker than the default one (the build falls back to that without it).
  lld
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxtst-dev xvfb xauth xdotool sox
  # A stuck program in an end-to-end test is shown with where its threads are.
  gdb
  # The window layer's X11 message boxes draw with the core X fonts.
  xfonts-base
  # The Windows cross build (posix threads: its libstdc++ has std::mutex), GoogleTest's sources
  # that it compiles, and Wine to run its tests.
  g++-mingw-w64-x86-64-posix googletest wine64
  # The fuzz harnesses: clang with its sanitizer and libFuzzer runtimes.
  clang libclang-rt-dev
)

wanted=("${build_packages[@]}")
if [[ "${1:-}" == "--test" ]]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
