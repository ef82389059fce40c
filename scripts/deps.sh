#!/bin/bash
# Installs the Debian packages KalmiDraw needs to build, run and test.
# Sourced by run.sh and test.sh; installs only what is missing.
set -euo pipefail

KALMI_PACKAGES=(
  build-essential cmake pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools libqt5opengl5-dev libqt5svg5-dev
  # the X display the framework's windows are on, for the program's own connections
  libqt5x11extras5-dev
  qt5-image-formats-plugins
  libgl1-mesa-dri libgl-dev libegl-mesa0
  xvfb xauth fonts-dejavu-core
  # a second common font family beside DejaVu, which the text tests name
  fonts-urw-base35
  glslang-tools ccache
  # Help > Help index hands the PDF guide to the desktop's opener, which finds
  # a viewer for its type through the desktop files and the file's type
  xdg-utils desktop-file-utils file xpdf
  # the peak memory of each test program (tests/isolate.sh)
  time
  # the floor checks of the test build
  python3
  # peers of the benchmarks only
  libmypaint-dev libpixman-1-dev
)

# Only the fuzz build (scripts/fuzz.sh) needs these.
KALMI_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# Installs KALMI_PACKAGES, or the packages named as arguments.
kalmi_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${KALMI_PACKAGES[@]}")
  local missing=()
  local pkg
  for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# How many compilers and test programs run at once: KALMI_JOBS when set (a
# whole number from 1), else one per processor. A machine short of memory
# sets it low: fewer compilers and test programs at once.
kalmi_jobs() {
  if [ -n "${KALMI_JOBS:-}" ]; then
    if ! [[ "$KALMI_JOBS" =~ ^[1-9][0-9]*$ ]]; then
      echo "KALMI_JOBS must be a whole number from 1, not '$KALMI_JOBS'" >&2
      return 1
    fi
    echo "$KALMI_JOBS"
    return 0
  fi
  nproc 2>/dev/null || echo 2
}
