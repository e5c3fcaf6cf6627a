#!/usr/bin/env bash
# build.sh DIR [cmake options...] [-- targets...]: configures DIR with exactly the options given
# and builds it (all targets, or the ones after --).
# - It configures every time, and the game's own options that are not given go back to their
#   defaults, so a build folder always builds what its last call asked for (./run.sh without
#   the benches, then ./test.sh with them, builds the benches).
# - DM_JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/build.sh DIR [cmake options...] [-- targets...]" >&2
  exit 2
fi
dir=$1; shift
jobs=${DM_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "build.sh: DM_JOBS needs a whole number of jobs from 1, not '$jobs'" >&2
  exit 2
fi
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
  options+=("$1"); shift
done
# The defaults of the options this project defines, for the ones not given.
defaults=(CMAKE_BUILD_TYPE=RelWithDebInfo DM_BENCH=ON DM_SANITIZE=OFF DM_FUZZ=OFF DM_SHARED_LIBS=ON)
for d in "${defaults[@]}"; do
  name=${d%%=*}
  given=0
  for o in "${options[@]+"${options[@]}"}"; do
    case "$o" in -D"$name"=*|-D"$name":*=*) given=1 ;; esac
  done
  [ "$given" -eq 1 ] || options+=("-D$d")
done
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
