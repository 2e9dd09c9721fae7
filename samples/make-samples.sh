#!/usr/bin/env bash
# Builds samples/stripes.tap from our own sources: a BASIC loader made by
# zmakebas and a code block assembled by pasmo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zmakebas -a 10 -n stripes -o "$work/loader.tap" "$here/src/stripes.bas"
pasmo --tap "$here/src/stripes.asm" "$work/code.tap"
cat "$work/loader.tap" "$work/code.tap" > "$here/stripes.tap"
echo "samples: wrote $here/stripes.tap"
