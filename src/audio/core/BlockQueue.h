// The queue between the audio thread, which queues whole blocks, and a device that asks
// for sound in periods of its own size (a pull callback). One producer, one consumer,
// no locks: a period may take the end of one block and the start of the next, and the
// blocks a period has played completely are reported to the client at its end, in order.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/core/AudioDevice.h"

namespace ww {

class BlockQueue {
public:
    // The stream never has more than five blocks out.
    static constexpr std::uint32_t kCapacity = 8;

    // Before the consumer starts: forgets what was queued, the counts and the end.
    void restart(DeviceClient* client) noexcept;

    // Producer (audio thread). False when the queue is full; the block is not taken.
    bool push(const std::int16_t* data, int values) noexcept;
    // Producer side, UI thread: no more blocks follow, so running dry is no underrun.
    void endOfStream() noexcept { ended_.store(true, std::memory_order_release); }

    // Consumer (device thread). Writes `frames` stereo frames; what the queue cannot
    // supply is silence, and that counts as one underrun once the first block has come
    // and until the end of the stream. The float form gives value / 32768, exactly.
    void pull(std::int16_t* out, int frames) noexcept;
    void pull(float* out, int frames) noexcept;
    // Consumer. The frames taken from blocks since restart (silence put in for a missing
    // block not counted): the stream frame the next pull starts with.
    std::uint64_t framesPlayed() const noexcept { return valuesPlayed_ / 2; }

    // Any thread.
    std::uint64_t underruns() const noexcept { return underruns_.load(std::memory_order_relaxed); }
    bool empty() const noexcept {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    struct Entry {
        const std::int16_t* data = nullptr;
        int values = 0;
    };
    template <class Sample>
    void pullInto(Sample* out, int frames) noexcept;

    std::array<Entry, kCapacity> entries_{};
    std::atomic<std::uint32_t> head_{0};  // next block to play; consumer writes
    std::atomic<std::uint32_t> tail_{0};  // next free entry; producer writes
    int offset_ = 0;                      // values of the head block already played; consumer only
    std::uint64_t valuesPlayed_ = 0;      // consumer only
    std::atomic<bool> started_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> underruns_{0};
    DeviceClient* client_ = nullptr;
};

}  // namespace ww
