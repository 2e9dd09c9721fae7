#!/usr/bin/env bash
# Sets up everything, builds vemo and runs every test with CTest; then builds
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests
# there too (skip that with VEMO_NO_SANITIZE=1), and fuzzes every reader for
# about a minute (skip with VEMO_NO_FUZZ=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

VEMO_BUILD_DIR="$root/build" bash "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j 2 ${VEMO_CTEST_ARGS:-})

if [ "${VEMO_NO_SANITIZE:-0}" != 1 ]; then
  VEMO_BUILD_DIR="$root/build-asan" VEMO_BUILD_TYPE=Debug bash "$root/scripts/build.sh" -DVEMO_SANITIZE=ON
  (cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j 2 -LE slow ${VEMO_CTEST_ARGS:-})
fi

if [ "${VEMO_NO_FUZZ:-0}" != 1 ]; then
  bash "$root/scripts/run-fuzz.sh"
fi
