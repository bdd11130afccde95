#!/usr/bin/env bash
# The voice benchmark against scsynth's non-real-time mode, in one run on one processor:
# wirewright-cli render of the 64-voice patch (and of the full table of 254 modules) and
# scsynth -N of the same chain written as a score by scsynth_voices.scd, each RUNS times
# in alternating order, pinned with taskset. Prints every run and the best of each, as
# real-time factors by processor time (user + system) and by wall-clock time.
#
#   bench/compare_scsynth.sh BUILD_DIR [RUNS] [SECONDS] [CPU]
#
# Needs the Debian packages supercollider-server and supercollider-language (sclang
# runs headless: offscreen Qt, no sandbox for its web engine when run as root).
set -euo pipefail
build=${1:?usage: compare_scsynth.sh BUILD_DIR [RUNS] [SECONDS] [CPU]}
runs=${2:-5}
seconds=${3:-60}
cpu=${4:-1}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli="$build/src/cli/wirewright-cli"

"$build/bench/write_voices" "$work/voices.wrp" 64
"$build/bench/write_voices" "$work/full.wrp" --full
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox \
  WW_VOICES=64 WW_SECONDS="$seconds" WW_SCORE="$work/voices.osc" \
  timeout 300 sclang "$here/scsynth_voices.scd" >"$work/sclang.log" 2>&1 </dev/null || true
if [[ ! -s "$work/voices.osc" ]]; then
  echo "sclang did not write the score:" >&2
  tail -20 "$work/sclang.log" >&2
  exit 1
fi

# Prints "cpu wall" in seconds for one pinned run of the command.
timed() {
  /usr/bin/time -f "%U %S %e" -o "$work/time" taskset -c "$cpu" "$@" >/dev/null 2>&1
  awk '{printf "%.3f %.3f\n", $1 + $2, $3}' "$work/time"
}
ours() { timed "$cli" render "$work/voices.wrp" "$work/ww.wav" --seconds "$seconds" --quiet; }
theirs() { timed scsynth -N "$work/voices.osc" _ "$work/sc.wav" 44100 WAV int16 -o 2; }
full() { timed "$cli" render "$work/full.wrp" "$work/full.wav" --seconds "$seconds" --quiet; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); processor $cpu; $seconds s rendered per run"
printf '%-4s %-24s %-24s %-24s\n' run "wirewright 64 voices" "scsynth 64 voices" "wirewright full table"
best() { sort -n | head -1; }
: >"$work/ww" ; : >"$work/sc" ; : >"$work/full"
for ((i = 1; i <= runs; ++i)); do
  if ((i % 2)); then a=$(ours); b=$(theirs); else b=$(theirs); a=$(ours); fi
  c=$(full)
  echo "$a" >>"$work/ww"; echo "$b" >>"$work/sc"; echo "$c" >>"$work/full"
  fmt() { awk -v s="$seconds" '{printf "%6.1fx cpu %6.1fx wall", s / $1, s / $2}' <<<"$1"; }
  printf '%-4s %-24s %-24s %-24s\n' "$i" "$(fmt "$a")" "$(fmt "$b")" "$(fmt "$c")"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
wwCpu=$(cut -d' ' -f1 "$work/ww" | best); scCpu=$(cut -d' ' -f1 "$work/sc" | best)
wwWall=$(cut -d' ' -f2 "$work/ww" | best); scWall=$(cut -d' ' -f2 "$work/sc" | best)
fullCpu=$(cut -d' ' -f1 "$work/full" | best); fullWall=$(cut -d' ' -f2 "$work/full" | best)
awk -v s="$seconds" -v a="$wwCpu" -v b="$scCpu" -v c="$wwWall" -v d="$scWall" -v e="$fullCpu" -v f="$fullWall" 'BEGIN {
  printf "best of runs, by processor time: wirewright %.1fx, scsynth %.1fx, ratio %.2f; full table %.1fx\n", s / a, s / b, b / a, s / e
  printf "best of runs, by wall-clock time: wirewright %.1fx, scsynth %.1fx, ratio %.2f; full table %.1fx\n", s / c, s / d, d / c, s / f
}'
