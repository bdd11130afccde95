#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Wirewright need and
# that are missing. Idempotent: does nothing when everything is there.
#   setup.sh       everything (scripts/test.sh, scripts/package.sh)
#   setup.sh run   all but the test-only tools below (scripts/run.sh)
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ ccache pkg-config
  # core libraries and tools
  libcli11-dev librtaudio-dev libjack-jackd2-dev libasound2-dev
  # the sample-rate converters between the engine's 44100 Hz and a device's own rate:
  # zita-resampler for live streams (short delay), libsoxr for offline renders
  libzita-resampler-dev libsoxr-dev
  # live MIDI input ports
  librtmidi-dev
  # the LV2 instrument plugin: the LV2 headers (and lv2_validate, which needs sordi's
  # sord_validate); its test host on lilv, lilv's tools (lv2info, lv2ls) and jalv, a
  # real host for the end-to-end test
  lv2-dev sordi liblilv-dev lilv-utils jalv
  # tests, benchmarks, sanitizers and fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev valgrind
  # the end-to-end audio test: a JACK server with the dummy driver
  jackd2
  # the desktop program: Qt 6 Widgets, the fonts it asks for by name (Liberation is
  # metric-compatible with Arial and Courier New) and a face for the menus
  qt6-base-dev fonts-liberation2 fonts-dejavu-core
  # its end-to-end tests and screenshots: a virtual X server, a driver of mouse and keys,
  # X requests from Python, ImageMagick to grab the screen, and a window manager that
  # frames the windows
  xvfb xdotool python3-xlib imagemagick openbox x11-utils
  # the plugin's editor UI test talks to the X server itself
  libx11-dev
  # the man pages, the package and its checks: scdoc, CPack's helpers (file,
  # dpkg-shlibdeps, dpkg-buildflags), lintian, the metainfo and menu entry validators,
  # man's own check, and the MIME database the installed file type goes into
  scdoc file dpkg-dev lintian appstream desktop-file-utils man-db shared-mime-info
)
# What only testing, fuzzing, screenshots and packaging use: a first run does without.
testOnly=" clang libclang-rt-14-dev valgrind jackd2 sordi liblilv-dev lilv-utils jalv xvfb xdotool python3-xlib imagemagick openbox x11-utils libx11-dev
  scdoc file dpkg-dev lintian appstream desktop-file-utils man-db shared-mime-info "
if [ "${1:-}" = "run" ]; then
  kept=()
  for p in "${packages[@]}"; do
    [[ "${testOnly//$'\n'/ }" == *" $p "* ]] || kept+=("$p")
  done
  packages=("${kept[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "setup: these packages are missing and installing them needs root. Run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time priority; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
if ! $SUDO apt-get update -qq; then
  echo "setup: 'apt-get update' failed: the package registry cannot be reached. Check the" >&2
  echo "network or the sources in /etc/apt, then run this script again." >&2
  exit 1
fi
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup: installing ${missing[*]} failed; see the apt-get messages above." >&2
  exit 1
fi
echo "setup: done"
