#!/usr/bin/env bash
# Takes the README's screenshots of the desktop program under Xvfb:
# the main window with a game tape selected, and the settings dialog.
#   bash docs/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
games=${VEMO_SHARED_DIR:-$root/../shared}/games
cmake --build "$build" --target vemo_screenshots
xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/vemo_screenshots" "$games" godkiller2.tap "$root/docs"
