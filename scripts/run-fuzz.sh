#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan + libFuzzer) into
# build-fuzz/ and runs each for a bounded time on a seed corpus made from the
# test fixtures: the six readers, and the load check's signal reader on WAV
# and TZX recordings. Fails on any crash, leak, sanitizer report or broken
# invariant. The corpus in build-fuzz/corpus grows from run to run.
#   scripts/run-fuzz.sh [SECONDS]   seconds per target (default 10, about a
#                                   minute and a half for all; CI's short run)
#   nice bash scripts/run-fuzz.sh 1800   a long campaign, by hand
#   VEMO_FUZZ_SECONDS   the same as SECONDS
#   VEMO_FUZZ_RUNS      also stop a target after this many executions, e.g.
#       VEMO_FUZZ_RUNS=10000000 VEMO_FUZZ_TIMEOUT=120 nice bash scripts/run-fuzz.sh 14400
#   VEMO_FUZZ_TIMEOUT   seconds one input may take (default 10); it is wall time,
#                       so a niced run on a busy machine wants more
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=${1:-${VEMO_FUZZ_SECONDS:-10}}
case $seconds in '' | *[!0-9]*) echo "usage: run-fuzz.sh [SECONDS]" >&2; exit 2 ;; esac
targets=(tap tzx sna z80 hex sbb wav sigtzx)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEMO_FUZZ=ON -DVEMO_BUILD_GUI=OFF -DVEMO_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "${VEMO_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

# Seeds: the fixtures the unit tests use, plus the shared game tapes if present.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
bash "$root/tests/fixtures/make-tap.sh" "$seeds"
python3 "$root/tests/fixtures/make-images.py" "$seeds"
shared=${VEMO_SHARED_DIR:-$root/../shared}
[ -d "$shared/games" ] && cp "$shared"/games/*.tap "$seeds/" 2>/dev/null || true
# Recordings for the signal reader, without the magic the target puts first
# ("RIFF", "ZXTape!" 1Ah).
mkdir -p "$seeds/riff"
sox -q -n -r 44100 -b 8 -c 1 "$seeds/riff/mono8.wav" synth 0.02 square 1000
sox -q -n -r 48000 -b 16 -c 2 "$seeds/riff/stereo16.wav" synth 0.02 sine 2000
for w in "$seeds"/riff/*.wav; do tail -c +5 "$w" >"$seeds/$(basename "$w")"; done
for t in "$seeds"/*.tzx; do tail -c +9 "$t" >"${t%.tzx}.sigtzx"; done

total=0
for t in "${targets[@]}"; do
    corpus=$build/corpus/$t
    artifacts=$build/artifacts/$t/
    mkdir -p "$corpus" "$artifacts"
    find "$seeds" -maxdepth 1 -iname "*.$t" -exec cp {} "$corpus/" \;
    log=$build/fuzz_$t.log
    if ! "$build/bin/fuzz_$t" "$corpus" -max_total_time="$seconds" ${VEMO_FUZZ_RUNS:+-runs=$VEMO_FUZZ_RUNS} \
        -max_len=150000 -timeout="${VEMO_FUZZ_TIMEOUT:-10}" \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "run-fuzz: fuzz_$t FAILED (inputs in $artifacts)"
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "run-fuzz: fuzz_$t ${runs:-?} executions clean (${rate:-?}/s)"
    total=$((total + ${runs:-0}))
done
echo "run-fuzz: $total executions in all, no crash"
