// Live MIDI for the audio thread: the queues of the input ports, drained once a block.
//
// Two kinds of input meet here:
// - A port with a thread of its own (the ALSA sequencer through RtMidi) stamps each event
//   with its arrival time. It lands in the block at the place its time has between this
//   block's request and the previous one, so live timing keeps its shape with at most one
//   block of delay (jitter up to a block).
// - A device that takes MIDI in its own real-time callback (JACK MIDI on our client)
//   stamps each event with the stream frame playing at the event's offset in the period
//   (FramedMidiEvent). The event is placed at stamp + ahead (StreamPlace): exactly the
//   wave buffers' latency after its offset, the same for every event, so the distance
//   between two events is kept to the frame. A block never starts before that frame is
//   due (see StreamPlace), so no event is late unless the buffer size was made smaller
//   meanwhile; one that is late anyway plays at the block's first frame. Events due in a
//   later block wait here.
#pragma once

#include <atomic>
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
    // UI thread, before the stream asks (or with the engine mutex held): the queue a
    // device's callback fills with frame-stamped events (nullptr: none). It must outlive
    // this source's use.
    void setDeviceQueue(FramedMidiQueue* queue) { device_.store(queue); }
    // Any thread: events dropped because a queue was full.
    std::uint64_t dropped() const;
    // Any thread: device events that came after their block had been computed.
    std::uint64_t late() const { return late_.load(std::memory_order_relaxed); }

    // Without a stream place the device's events play at the block's first frame.
    std::span<const MidiEvent> take(int frames) noexcept override;
    bool live() const noexcept override { return true; }
    std::span<const MidiEvent> takeForStream(int frames, StreamPlace place) noexcept override;
    // The same with the time of the request given (tests).
    std::span<const MidiEvent> takeAt(int frames, std::int64_t now) noexcept {
        return takeAt(frames, now, {});
    }
    std::span<const MidiEvent> takeAt(int frames, std::int64_t now, StreamPlace place) noexcept;

    // Only short messages pass: status 0x80 .. 0xEF with their data bytes, and the clock,
    // Start, Continue and Stop. False for anything else (SysEx, sensing, broken messages).
    static bool passes(const unsigned char* bytes, std::size_t size);
    static std::int64_t now();

private:
    void takeTimed(int frames, std::int64_t now) noexcept;
    void takeFramed(int frames, const StreamPlace* place) noexcept;

    std::vector<std::unique_ptr<MidiQueue>> queues_;
    std::atomic<FramedMidiQueue*> device_{nullptr};
    std::vector<TimedMidiEvent> timed_;  // room for every queue's events
    std::vector<TimedMidiEvent> timedScratch_;
    std::vector<std::size_t> runEnds_;      // where each queue's events end in timed_
    std::vector<FramedMidiEvent> waiting_;  // device events due in a later block, oldest first
    std::vector<MidiEvent> block_;
    std::vector<MidiEvent> blockScratch_;
    std::int64_t last_ = 0;
    std::atomic<std::uint64_t> waitingDropped_{0};
    std::atomic<std::uint64_t> late_{0};
};

}  // namespace ww
