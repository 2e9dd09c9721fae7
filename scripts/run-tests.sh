#!/usr/bin/env bash
# Sets up everything, builds vemo and runs every test with CTest; then builds
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests
# there too (skip that with VEMO_NO_SANITIZE=1), and fuzzes every reader for
# about a minute (skip with VEMO_NO_FUZZ=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

# A sound server with a null output, so that the desktop program's Play really
# plays in the tests; stopped when the script ends.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/vemo-rt.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
    --load="module-null-sink sink_name=vemo_null" --load=module-native-protocol-unix \
    >"$XDG_RUNTIME_DIR/pulseaudio.log" 2>&1 &
pulse=$!
trap 'kill $pulse 2>/dev/null || true' EXIT
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 && export VEMO_AUDIO_SERVER=1 || echo "run-tests: no sound server; playback tests will skip"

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
