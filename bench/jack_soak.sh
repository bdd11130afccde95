#!/usr/bin/env bash
# Structural edits while playing, on a JACK server of its own (dummy driver, RATE Hz,
# PERIOD frames): jack_play of the 64-voice patch for SECONDS while a second thread makes
# EDITS structural edits a second (add, delete, connect, each with the engine mutex as the
# editor takes it). Prints jack_play's report (underruns, the server's xruns, the periods
# that gave way to the mutex and the longest wait) and the xruns the server blamed on us.
#
#   bench/jack_soak.sh BUILD_DIR [SECONDS] [EDITS] [PERIOD] [RATE]
set -euo pipefail
build=${1:?usage: jack_soak.sh BUILD_DIR [SECONDS] [EDITS] [PERIOD] [RATE]}
seconds=${2:-60}
edits=${3:-20}
period=${4:-256}
rate=${5:-48000}
. "$(cd "$(dirname "$0")" && pwd)/jack_server.sh"
jack_server wwsoak "$rate" "$period"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); JACK dummy driver at $rate Hz, period $period frames; $seconds s, $edits edits a second"
"$build/bench/jack_play" --voices 64 --seconds "$seconds" --device jack --edits "$edits"
echo "server xruns blamed on wirewright: $(grep -c 'client = wirewright was' "$work/jackd.log" || true)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
