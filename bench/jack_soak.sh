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
work=$(mktemp -d)
export JACK_DEFAULT_SERVER="wwsoak$$"
jackd_pid=
cleanup() {
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
jackd --no-mlock -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); JACK dummy driver at $rate Hz, period $period frames; $seconds s, $edits edits a second"
"$build/bench/jack_play" --voices 64 --seconds "$seconds" --device jack --edits "$edits"
echo "server xruns blamed on wirewright: $(grep -c 'client = wirewright was' "$work/jackd.log" || true)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
