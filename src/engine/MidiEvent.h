// One short MIDI message on its way to the engine: status byte, up to two data bytes and
// the stereo frame it takes effect at (within a block, or from the start of a file).
// System exclusive messages never travel this way.
#pragma once

#include <cstdint>

namespace ww {

struct MidiEvent {
    std::uint32_t frame = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    bool operator==(const MidiEvent&) const = default;
};

}  // namespace ww
