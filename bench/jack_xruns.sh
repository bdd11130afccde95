#!/usr/bin/env bash
# Real time on a JACK server of its own (dummy driver, RATE Hz, PERIOD frames): a trivial
# client, jack_metro, runs throughout as the baseline; for SECONDS each, first alone, then
# beside jack_play of patches/demo.wrp, then beside jack_play of the 64-voice patch, at
# buffer size 256. For each stretch it prints the server's xruns from its log: those of
# the driver itself, of jack_metro and of our client ("was not finished"), and jack_play's
# report: underruns split into our queue found empty and the server's xrun reports (which
# every client receives, whoever was late), and the worst delay from a completion notice
# to the start of its refill. At a RATE other than 44100 our client converts the stream.
#
#   bench/jack_xruns.sh BUILD_DIR [SECONDS] [PERIOD] [RATE]
set -euo pipefail
build=${1:?usage: jack_xruns.sh BUILD_DIR [SECONDS] [PERIOD] [RATE]}
seconds=${2:-60}
period=${3:-128}
rate=${4:-44100}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/jack_server.sh"
jack_server wwbench "$rate" "$period"
jack_metro -b 120 >/dev/null 2>&1 &
pids+=($!)
sleep 1

count() { grep -c "$1" "$work/jackd.log" || true; }
mark() { echo "$(count 'TimedDriver::Process XRun') $(count 'client = metro was') $(count 'client = wirewright was')"; }
report() {  # label, marks before and after
  read -r d0 m0 w0 <<<"$2"
  read -r d1 m1 w1 <<<"$3"
  printf '%-28s server xruns: driver %d, jack_metro %d, wirewright %d\n' "$1" $((d1 - d0)) $((m1 - m0)) $((w1 - w0))
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); JACK dummy driver at $rate Hz, period $period frames; $seconds s each"
a=$(mark); sleep "$seconds"; b=$(mark)
report "jack_metro alone" "$a" "$b"
play() {  # label, jack_play's patch arguments
  local label=$1
  shift
  a=$(mark)
  line=$("$build/bench/jack_play" "$@" --seconds "$seconds" --buffer-size 256 --device jack)
  b=$(mark)
  report "beside $label" "$a" "$b"
  echo "    jack_play: ${line#*: }"
}
play demo.wrp "$root/patches/demo.wrp"
play "64 voices" --voices 64
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
