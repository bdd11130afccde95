// The bounded lock-free queues that hand MIDI events from one input thread to the audio
// thread. Neither side ever blocks or allocates after construction; when a queue is full
// the new event is dropped and counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/MidiEvent.h"

namespace ww {

// An event with the time it came (steady clock, nanoseconds).
struct TimedMidiEvent {
    MidiEvent event;
    std::int64_t time = 0;
};

// An event a sound device took in itself (JACK MIDI), with the stream frame the device was
// playing at the event's moment: frames counted from the device's opening, the frames of
// every block the stream queued (silent ones too).
struct FramedMidiEvent {
    MidiEvent event;
    std::uint64_t frame = 0;
};

// One producer thread, one consumer thread.
template <class Event>
class SpscMidiQueue {
public:
    // Room for `capacity` events, rounded up to a power of two.
    explicit SpscMidiQueue(std::size_t capacity = 4096) {
        std::size_t size = 1;
        while (size < capacity) size *= 2;
        slots_ = std::make_unique<Event[]>(size);
        mask_ = size - 1;
    }

    // The producer's thread only.
    bool push(const Event& e) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) > mask_) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_[tail & mask_] = e;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    // The consumer's thread only.
    bool pop(Event& e) noexcept {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        e = slots_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    std::size_t capacity() const { return mask_ + 1; }
    // Any thread: events dropped because the queue was full.
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<Event[]> slots_;
    std::size_t mask_ = 0;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

// From an input port's thread (ALSA through RtMidi), stamped with the arrival time.
using MidiQueue = SpscMidiQueue<TimedMidiEvent>;
// From a device's real-time callback, stamped with the stream frame.
using FramedMidiQueue = SpscMidiQueue<FramedMidiEvent>;

}  // namespace ww
