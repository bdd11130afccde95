// The Standard MIDI File reader: formats 0 and 1 with a division in ticks per quarter
// note. Tempo changes (from any track) turn ticks into frames at 44100 a second, rounded to
// the nearest frame; the tracks' events are merged in time order, a track's earlier events
// before a later track's at the same tick.
//
// Read as sequencers read files:
//   - a track's events after its End of Track are read and played (and counted);
//   - within one tick, a note-off of a key that sounds from an earlier tick comes before
//     that key's note-on, whatever the file's order, so a restrike is heard;
//   - SysEx, aftertouch and program changes are skipped, and counted.
//
// Any thread; no state beyond the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/MidiEvent.h"

namespace ww {

// The largest MIDI file read. Few files pass a few megabytes. The reader holds the file
// and its events at once: at most 3.7 bytes for each byte of the file (an event of 3 file
// bytes becomes 8), so the bound keeps what any file can take, a device or an endless
// pipe included, under 512 MB.
inline constexpr std::size_t kMaxMidiFileBytes = std::size_t{128} << 20;

struct MidiFile {
    std::vector<MidiEvent> events;  // channel messages; frame counted from the file's start
    std::uint64_t lastFrame = 0;    // the frame of the last channel message (0 without any)
    // The frame of the latest track end: its End of Track, or its last event without one.
    std::uint64_t endFrame = 0;
    // What the engine has no use for, skipped as it was read.
    std::size_t sysEx = 0;
    std::size_t aftertouch = 0;  // polyphonic and channel pressure
    std::size_t programChanges = 0;
    // Channel messages found after their track's End of Track (they are played).
    std::size_t afterEnd = 0;

    // Where the music ends: the later of the last End of Track and the last message.
    std::uint64_t endOfMusic() const { return lastFrame > endFrame ? lastFrame : endFrame; }
};

// Reads the file's bytes. On failure returns false with `error` saying what is wrong
// ("SMPTE time division is not supported", "track 2 is truncated", ...); the reader stops
// at its first error.
bool readMidiFile(std::span<const std::uint8_t> bytes, MidiFile& file, std::string& error);

// Reads the named file (a regular file, or a pipe read to its end) and then its bytes. A
// source that does not begin as a MIDI file is not read on, and none past
// kMaxMidiFileBytes. `error` says what is wrong, without the path.
bool readMidiFile(const std::string& path, MidiFile& file, std::string& error);

}  // namespace ww
