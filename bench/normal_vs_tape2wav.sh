#!/usr/bin/env bash
# Normal conversion speed and memory against fuse-emulator-utils' tape2wav.
# Converts the same 40 KB-code TAP with both, RUNS times each (default 7),
# and prints the median wall-clock times, their ratio (vemo / tape2wav) and
# both peak resident memories. Goal: ratio <= 1.0 and vemo under 20 MB.
#
#   bench/normal_vs_tape2wav.sh [build/bin/vemo-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vemo-cli}
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$root/bench/make-40k-tap.py" "$work/bench.tap"
printf '[Ops]\r\nConversor=0\r\nFinal=0\r\n' > "$work/bench.INI"

measure() {  # label, command...: one line "seconds kilobytes" per run
  local label=$1; shift
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/m" "$@" >/dev/null 2>&1   # peak memory, a run of its own
    echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/m")"
  done > "$work/$label.times"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

measure vemo "$cli" convert "$work/bench.tap" --ini "$work/bench.INI" -o "$work/vemo.wav"
measure t2w tape2wav -r 44100 "$work/bench.tap" "$work/t2w.wav"

vt=$(cut -d' ' -f1 "$work/vemo.times" | median)
tt=$(cut -d' ' -f1 "$work/t2w.times" | median)
vm=$(cut -d' ' -f2 "$work/vemo.times" | sort -n | tail -1)
tm=$(cut -d' ' -f2 "$work/t2w.times" | sort -n | tail -1)
vs=$(stat -c %s "$work/vemo.wav"); ts=$(stat -c %s "$work/t2w.wav")
ratio=$(awk -v a="$vt" -v b="$tt" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
echo "input: 40960-byte CODE block, $runs runs each"
printf '%-10s median %6ss  peak %7s KB  output %9s bytes\n' vemo "$vt" "$vm" "$vs" tape2wav "$tt" "$tm" "$ts"
echo "ratio vemo/tape2wav: $ratio (goal <= 1.0); vemo peak memory: $((vm / 1024)) MB (goal < 20 MB)"
