// The Standard MIDI File reader: formats 0 and 1 with a division in ticks per quarter
// note. Tempo changes (from any track) turn ticks into frames at 44100 a second, rounded to
// the nearest frame; the tracks' events are merged in time order, a track's earlier events
// before a later track's at the same tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/MidiEvent.h"

namespace ww {

// The largest MIDI file read. Few files pass a few megabytes; the bound keeps what a file
// that is no MIDI file (a device, an endless pipe) can take to this and the events read
// from it to a few times as much.
inline constexpr std::size_t kMaxMidiFileBytes = std::size_t{256} << 20;

struct MidiFile {
    std::vector<MidiEvent> events;  // channel messages; frame counted from the file's start
    std::uint64_t lastFrame = 0;    // the frame of the last channel message (0 without any)
};

// Reads the file's bytes. On failure returns false with `error` saying what is wrong
// ("SMPTE time division is not supported", "track 2 is truncated", ...); the reader stops
// at its first error.
bool readMidiFile(std::span<const std::uint8_t> bytes, MidiFile& file, std::string& error);

}  // namespace ww
