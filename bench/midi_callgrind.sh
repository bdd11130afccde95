#!/bin/sh
# The cost of 1,000 MIDI events a second in instructions, which stay the same whatever
# the machine's load: the demo patch's blocks (832 of 256 values, 104 of 2048: 2.4 s of
# sound each) without and with events, counted inside Synth::renderBlock by callgrind.
# Usage: bench/midi_callgrind.sh BUILD_DIR   (needs valgrind)
set -eu
build=${1:?usage: $0 BUILD_DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
count() {
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
        --toggle-collect='ww::Synth::renderBlock(short*, int, std::span<ww::MidiEvent const, 18446744073709551615ul>)' \
        "$build/bench/midi_bench" --benchmark_filter="BM_DemoMidiCounted/$1/$2/" 2>&1 |
        sed -n 's/.*refs: *//p' | tr -d ,
}
for values in 256 2048; do
    without=$(count "$values" 0)
    with=$(count "$values" 1000)
    echo "$values values a block: $without instructions without events, $with with 1,000 a second:" \
        "$(awk "BEGIN { printf \"%.2f\", 100 * ($with - $without) / $without }") % more"
done
