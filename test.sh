#!/usr/bin/env bash
# Sets up this machine, then builds and runs every test: a normal build (each test on its own,
# then every test program once more as a whole, repeated and shuffled, so state one test leaves
# behind fails), an AddressSanitizer + UndefinedBehaviorSanitizer build, and, when clang is
# there, the fuzz targets built with libFuzzer and run over their seed corpora.
# DM_JOBS caps the parallel jobs of the builds and the tests (default: every core).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=${DM_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: DM_JOBS needs a whole number of jobs from 1, not '$jobs'" >&2
  exit 2
fi
export DM_JOBS=$jobs
# What the disk has left, after each stage (the three builds need a few gigabytes between them).
disk() { echo "   disk: $(df -Ph . | awk 'NR == 2 { print $4 }') free"; }
disk

echo "== normal build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDM_BENCH=ON
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

echo "== every test program whole, twice over, shuffled"
mkdir -p build/test-tmp build/test-whole
find build/tests -maxdepth 1 -type f -executable -name '*_test' | sort >build/test-whole/programs
# One line per program; a failing program's log is shown after all have run.
# shellcheck disable=SC2016
xargs -P "$jobs" -I{} sh -c '
  log=build/test-whole/$(basename "$1").log
  if DM_TEST_TMP="$PWD/build/test-tmp" timeout 900 "$1" --gtest_repeat=2 --gtest_shuffle \
       >"$log" 2>&1; then
    echo "ok     $1"
  else
    echo "FAILED $1"
  fi' _ {} <build/test-whole/programs | tee build/test-whole/summary
if grep -q '^FAILED' build/test-whole/summary; then
  grep '^FAILED' build/test-whole/summary | cut -c8- | while read -r p; do
    echo "== $p --gtest_repeat=2 --gtest_shuffle"
    grep -E '^\[  FAILED  \]|Failure|ERROR|Seed' "build/test-whole/$(basename "$p").log" | head -40
  done
  exit 1
fi

disk
echo "== sanitizer build"
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DDM_SANITIZE=ON -DDM_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
disk

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz targets (clang, libFuzzer)"
  scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DDM_FUZZ=ON -DDM_BENCH=OFF -- fuzzers
  for fuzzer in build-fuzz/tests/fuzz/*_fuzzer; do
    name=$(basename "$fuzzer" er)
    # Each seed once, under the fuzzer's own instrumentation (files given one by one are run,
    # not fuzzed, and nothing is written beside them); the README says how to fuzz for longer.
    log="build-fuzz/$name.log"
    if ! DM_TEST_TMP="$PWD/build-fuzz" "$fuzzer" "tests/fuzz/corpus/$name"/* >"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
    echo "ok     $name: $(grep -c '^Executed' "$log") seed(s) under libFuzzer"
  done
else
  echo "== fuzz targets skipped: no clang++ (scripts/setup.sh installs it)"
fi
