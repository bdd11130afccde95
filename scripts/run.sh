#!/usr/bin/env bash
# Installs what is missing, builds the programs (the `programs` target: nothing else, the
# tests and benchmarks are scripts/test.sh's) and starts the desktop program with the demo
# patch. Without a display (no $DISPLAY or $WAYLAND_DISPLAY) it says so and renders the
# demo to demo.wav with wirewright-cli instead, and plays that on the sound device if
# there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- programs
patch="$root/patches/demo.wrp"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/src/wirewright" "$patch" "$@"
fi
echo "run: no display to open the window on; rendering the demo with wirewright-cli instead"
cli="$root/build/src/cli/wirewright-cli"
"$cli" render "$patch" demo.wav --seconds 10
echo "run: wrote demo.wav"
"$cli" play "$patch" --seconds 10 || echo "run: no sound device to play on; demo.wav holds the sound"
