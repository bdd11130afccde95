// Live MIDI for the audio thread: the queues of the input ports, drained once a block.
// Each event lands in the block at the place its arrival time has between this block's
// request and the previous one, so live timing keeps its shape with at most one block of
// delay.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "audio/core/MidiQueue.h"
#include "audio/core/MidiSource.h"

namespace ww {

class LiveMidiSource final : public MidiSource {
public:
    // One queue for each producing thread (a port).
    explicit LiveMidiSource(int queues, std::size_t capacity = 4096);

    MidiQueue& queue(int i) { return *queues_[static_cast<std::size_t>(i)]; }
    std::uint64_t dropped() const;

    std::span<const MidiEvent> take(int frames) noexcept override;
    bool live() const noexcept override { return true; }
    // The same with the time of the request given (tests).
    std::span<const MidiEvent> takeAt(int frames, std::int64_t now) noexcept;

    // Only short messages pass: status 0x80 .. 0xEF with their data bytes, and the clock,
    // Start, Continue and Stop. False for anything else (SysEx, sensing, broken messages).
    static bool passes(const unsigned char* bytes, std::size_t size);
    static std::int64_t now();

private:
    std::vector<std::unique_ptr<MidiQueue>> queues_;
    std::vector<TimedMidiEvent> timed_;  // room for every queue's events
    std::vector<MidiEvent> block_;
    std::int64_t last_ = 0;
};

}  // namespace ww
