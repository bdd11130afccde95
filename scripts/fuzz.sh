#!/usr/bin/env bash
# Fuzzes the patch text reader: builds its libFuzzer target with clang in build-fuzz,
# replays the seeds (the test fixtures, the demo patches and fuzz/corpus) once, then
# fuzzes for a bounded time (WW_FUZZ_SECONDS, default 60), keeping new inputs in
# fuzz/corpus-run. Exits non-zero when an input crashes, hangs or trips a sanitizer; the
# input is saved in build-fuzz/ as crash-*, timeout-* or leak-*.
# `scripts/fuzz.sh midi` fuzzes the MIDI file reader the same way, from fuzz/midi-corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${WW_FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWW_BUILD_FUZZ=ON -DWW_BUILD_TESTS=OFF -DWW_BUILD_BENCH=OFF >/dev/null
if [ "${1:-}" = midi ]; then
  target=fuzz_midi_file seeds=(fuzz/midi-corpus) run=fuzz/midi-corpus-run dict=(-dict=fuzz/midi.dict)
else
  target=fuzz_patch_reader seeds=() run=fuzz/corpus-run dict=(-dict=fuzz/patch.dict)
  for d in tests/file/fixtures patches fuzz/corpus; do
    if [ -d "$d" ]; then seeds+=("$d"); fi
  done
fi
ninja -C "$root/build-fuzz" "$target"
fuzzer="$root/build-fuzz/fuzz/$target"
options=(-timeout=10 -rss_limit_mb=2048 -max_len=16384 "${dict[@]}"
  -artifact_prefix="$root/build-fuzz/")

echo "fuzz: replaying ${seeds[*]}"
"$fuzzer" "${options[@]}" -runs=0 "${seeds[@]}"

echo "fuzz: fuzzing for $seconds s"
mkdir -p "$run"
"$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$run" "${seeds[@]}"
