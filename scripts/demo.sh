#!/usr/bin/env bash
# Sets up everything, builds vemo and converts the bundled sample tape to a WAV.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
mkdir -p "$root/output"
cli="$root/build/bin/vemo-cli"
ini="$root/output/demo.INI"
# HiSpeed, FSK at 3 samples a bit: the sample loads in a few seconds.
"$cli" convert "$root/samples/stripes.tap" --ini "$ini" --set Conversor=1 --set MetodoHI=2 \
    --set Muestras=12 -o "$root/output/stripes.tap_FSK_3.00.wav"
"$cli" check "$root/samples/stripes.tap" --ini "$ini" --set Conversor=1 --set MetodoHI=2 --set Muestras=12 \
    --signal "$root/output/stripes.tap_FSK_3.00.wav"
# Normal: the ROM's own loading signal.
"$cli" convert "$root/samples/stripes.tap" --ini "$ini" --set Conversor=0 -o "$root/output/stripes.tap.wav"
echo "demo: play output/stripes.tap_FSK_3.00.wav (or the Normal output/stripes.tap.wav) into a"
echo "      Spectrum's EAR socket and type LOAD \"\""
