#!/usr/bin/env bash
# The latency of wirewright-cli play on a JACK server of its own (dummy driver, RATE Hz,
# PERIOD frames), measured as a musician hears it: jack_onset's probe sends notes with a
# click on the same frame into play --midi-in, and records the click and the sound in the
# same cycles. CLI defaults to this build's wirewright-cli; any other build's may be given.
#
#   bench/jack_latency.sh BUILD_DIR [RATE] [PERIOD] [CLI] [extra play options...]
set -euo pipefail
build=${1:?usage: jack_latency.sh BUILD_DIR [RATE] [PERIOD] [CLI] [play options...]}
rate=${2:-48000}
period=${3:-256}
cli=${4:-$build/src/cli/wirewright-cli}
shift $(($# < 4 ? $# : 4))
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/jack_server.sh"
jack_server wwlatency "$rate" "$period"
"$build/bench/jack_onset" --wait 2 >"$work/onset.log" 2>&1 &
onset=$!
sleep 0.5
"$cli" play "$root/tests/audio/midi_sine.wrp" --device jack --no-connect --midi-in ww-sender --seconds 11 "$@" \
  >"$work/play.log" 2>&1 || true
wait "$onset" || true
grep -m1 "playing" "$work/play.log" || cat "$work/play.log"
cat "$work/onset.log"
