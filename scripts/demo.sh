#!/usr/bin/env bash
# Sets up everything, builds vemo and converts the bundled sample tape to a WAV.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
mkdir -p "$root/output"
"$root/build/bin/vemo-cli" convert "$root/samples/stripes.tap" --ini "$root/output/demo.INI" \
    --set Conversor=0 -o "$root/output/stripes.tap.wav"
echo "demo: play output/stripes.tap.wav into a Spectrum's EAR socket and type LOAD \"\""
