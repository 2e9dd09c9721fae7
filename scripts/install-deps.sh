#!/usr/bin/env bash
# Installs every Debian package vemo needs to build, test and run.
# Idempotent: packages already present are left alone; apt-get update runs once,
# only when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config libgtest-dev
  clang libclang-rt-14-dev
  # Z80 side: assembler, emulator core, free ROM image
  pasmo libz80ex-dev opense-basic
  # independent tape/snapshot tools used as oracles in tests and benchmarks
  fuse-emulator-utils libspectrum-dev zmakebas fuse-emulator-sdl
  # audio tools
  lame mpg123 sox
  # desktop program
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # GUI and playback tests
  xvfb xauth pulseaudio pulseaudio-utils xdg-utils desktop-file-utils libglib2.0-bin shared-mime-info
  # benchmarks
  time python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
