#!/usr/bin/env bash
# Sets up this machine, builds the game and runs it; arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDM_BENCH=OFF
exec build/app/dentmoor "$@"
