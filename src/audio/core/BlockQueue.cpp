/*
 * A lock-free ring of block pointers between one producer and one consumer. push fills an entry,
 * then publishes the tail. pullInto copies from the head entry, keeping offset_ inside it, and
 * advances the head whenever a block is used up. It reports the finished blocks once per pull,
 * then pads any shortfall with silence. restart must run before the consumer starts.
 */
#include "audio/core/BlockQueue.h"

#include <algorithm>

namespace ww {

namespace {
inline void putSample(std::int16_t* out, std::int16_t v) { *out = v; }
// 1/32768 is a power of two: every 16-bit value maps to a float exactly and back.
inline void putSample(float* out, std::int16_t v) { *out = static_cast<float>(v) * (1.0f / 32768.0f); }
}  // namespace

void BlockQueue::restart(DeviceClient* client) noexcept {
    client_ = client;
    head_.store(0, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
    offset_ = 0;
    valuesPlayed_ = 0;
    started_.store(false, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
    underruns_.store(0, std::memory_order_release);
}

bool BlockQueue::push(const std::int16_t* data, int values) noexcept {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    // Unsigned subtraction counts the queued entries correctly even after the 32-bit indices wrap;
    // eight queued means full.
    if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
    entries_[tail % kCapacity] = Entry{data, values};
    // The release store makes the entry visible before the consumer can see the new tail.
    tail_.store(tail + 1, std::memory_order_release);
    started_.store(true, std::memory_order_relaxed);
    return true;
}

template <class Sample>
void BlockQueue::pullInto(Sample* out, int frames) noexcept {
    // Two values per stereo frame: a 256-frame period wants 512 values.
    int wanted = frames * 2;
    int done = 0;
    while (wanted > 0) {
        const std::uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) break;
        const Entry& e = entries_[head % kCapacity];
        // Example: the head block holds 1024 values and offset_ is 768, with 512 wanted. Then n is
        // 256, the block ends and the head advances, and the next 256 values come from the
        // following block.
        const int n = std::min(wanted, e.values - offset_);
        for (int i = 0; i < n; ++i) putSample(out++, e.data[offset_ + i]);
        wanted -= n;
        offset_ += n;
        valuesPlayed_ += static_cast<std::uint64_t>(n);
        if (offset_ >= e.values) {
            offset_ = 0;
            head_.store(head + 1, std::memory_order_release);
            ++done;
        }
    }
    // The notices come after the period is copied, as one call with the count.
    if (done > 0 && client_ != nullptr) client_->buffersDone(done);
    if (wanted > 0) {
        for (int i = 0; i < wanted; ++i) putSample(out++, 0);
        // Silence before the first push or after endOfStream is no underrun; a short pull counts
        // once, however many frames were missing.
        if (started_.load(std::memory_order_relaxed) && !ended_.load(std::memory_order_acquire))
            underruns_.fetch_add(1, std::memory_order_relaxed);
    }
}

void BlockQueue::pull(std::int16_t* out, int frames) noexcept { pullInto(out, frames); }
void BlockQueue::pull(float* out, int frames) noexcept { pullInto(out, frames); }

}  // namespace ww
