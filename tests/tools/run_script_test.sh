#!/usr/bin/env bash
# run.sh installs the program folder outside CMake's build tree: the folder it starts the program in
# lies outside every build folder it gives CMake, holds only the program, data/, docs/ and lib/, and
# takes over the player's userData/ from the folder inside the build tree that earlier versions
# used. run.sh runs on a copy of the project's scripts, with stand-ins for CMake (it notes what it
# is asked; its install is a real install of this test build, whose program is then replaced by one
# that notes where it was started) and for the speech daemon.
#
#     run_script_test.sh <project folder> <cmake> <test build folder>
set -euo pipefail
project=$1
real_cmake=$2
test_build=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

copy="$work/project"
mkdir -p "$copy/tools" "$work/bin" "$work/run"
cp "$project/run.sh" "$copy/"
cp "$project/tools/install-deps.sh" "$copy/tools/"

cat >"$work/bin/cmake" <<STANDIN
#!/usr/bin/env bash
set -euo pipefail
printf '%s\n' "\$*" >>"$work/cmake.log"
if [[ "\$1" == "-S" ]]; then
  while [[ \$# -gt 0 && "\$1" != "-B" ]]; do shift; done
  mkdir -p "\$2"
  realpath "\$2" >>"$work/build-folders"
elif [[ "\$1" == "--install" ]]; then
  prefix=""
  while [[ \$# -gt 0 ]]; do
    [[ "\$1" == "--prefix" ]] && prefix=\$2
    shift
  done
  "$real_cmake" --install "$test_build" --prefix "\$prefix" >/dev/null
  printf '#!/bin/sh\npwd -P >"$work/started-in"\n' >"\$prefix/Vantorel"
  chmod 755 "\$prefix/Vantorel"
fi
STANDIN
printf '#!/bin/sh\nexit 0\n' >"$work/bin/speech-dispatcher"
chmod 755 "$work/bin/cmake" "$work/bin/speech-dispatcher"

# The player's files where earlier versions kept them.
mkdir -p "$copy/build/release/game/userData"
echo "progress" >"$copy/build/release/game/userData/save.dat"

PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/run" bash "$copy/run.sh" >"$work/run.log" 2>&1 ||
  { cat "$work/run.log" >&2; fail "run.sh failed"; }

[[ -s "$work/started-in" ]] || fail "run.sh started no program"
folder=$(cat "$work/started-in")
[[ "$folder" == "$copy/"* ]] || fail "the program folder $folder is not in the project"
while read -r build; do
  [[ "$folder/" == "$build/"* ]] && fail "the program folder $folder lies in the build tree $build"
done <"$work/build-folders"
contents=$(cd "$folder" && ls -A | tr '\n' ' ')
[[ "$contents" == "Vantorel data docs lib userData " ]] || fail "the program folder holds: $contents"
[[ "$(cat "$folder/userData/save.dat")" == "progress" ]] || fail "the player's files did not move along"
[[ ! -e "$copy/build/release/game/userData" ]] || fail "the player's files are still in the build tree"
grep -qF "${folder#"$copy/"}/" "$project/README.md" || fail "README does not say where the program folder is"
echo "1 passed, 0 failed"
