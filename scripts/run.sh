#!/usr/bin/env bash
# Installs what is missing, builds Wirewright and runs it: renders the demo patch to
# demo.wav and plays it on the default sound device, if there is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cli="$root/build/src/cli/wirewright-cli"
patch="$root/patches/demo.wrp"
"$cli" render "$patch" demo.wav --seconds 10
echo "run: wrote demo.wav"
"$cli" play "$patch" --seconds 10 || echo "run: no sound device to play on; demo.wav holds the sound"
