/*
 * Emulates a sound device in software: one thread plays sound at 44100 frames a second and hands
 * it to an optional sink. In buffered mode, queue writes each block into a ring and advances
 * taken_, while runBuffered advances played_ one period at a time and reports finished blocks. The
 * two threads share pendingEnds_ as a ring where each index has one writer. With a fixed period,
 * runPeriods either pulls from a BlockQueue or asks the client to render each period.
 */
#include "audio/device/NullDevice.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>

namespace ww {

namespace {
using Clock = std::chrono::steady_clock;

// Sleeps until `frames` frames after `origin`. Deadlines count from one origin, so that
// rounding never accumulates into drift; far behind (the machine stalled), the count
// starts again from now instead of rushing.
void sleepUntilFrame(Clock::time_point& origin, std::int64_t& frames) {
    // For example, frames 4096 gives 4096e9/44100 ns, about 92.9 ms after origin.
    auto due = origin + std::chrono::nanoseconds(frames * 1'000'000'000 / 44100);
    const auto now = Clock::now();
    // More than 100 ms late, the count restarts at now, so the loop keeps its pace instead of
    // playing periods back to back to catch up.
    if (now - due > std::chrono::milliseconds(100)) {
        origin = now;
        frames = 0;
        due = now;
    }
    std::this_thread::sleep_until(due);
}
}  // namespace

// A period of zero or less means buffered. Pulling needs a fixed period, so a buffered device
// never pulls.
NullDevice::NullDevice(int periodFrames, Sink sink, Feed feed)
    : periodFrames_(periodFrames > 0 ? periodFrames : kBuffered),
      pulled_(feed == Feed::kPulled && periodFrames_ != kBuffered),
      sink_(std::move(sink)) {
    // Buffers hold interleaved stereo values, two per frame. The buffered ring and silence are
    // sized only when a sink will read them.
    if (periodFrames_ != kBuffered)
        period_.resize(static_cast<std::size_t>(periodFrames_) * 2);
    else if (sink_) {
        ring_.resize(kRingValues);
        silence_.resize(static_cast<std::size_t>(kPeriodFrames) * 2);
    }
}

NullDevice::~NullDevice() { close(); }

bool NullDevice::open(DeviceClient& client, std::string& error) {
    if (running_.load()) {
        error = "the null device is already open";
        return false;
    }
    client_ = &client;
    // Every position and flag is reset before running_ is set and the thread starts, so the new
    // thread never sees the previous open's counts.
    queue_.restart(&client);
    taken_.store(0);
    played_.store(0);
    pendingHead_.store(0);
    pendingTail_.store(0);
    started_.store(false);
    ended_.store(false);
    underruns_.store(0);
    running_.store(true);
    thread_ = std::thread([this] {
        if (periodFrames_ == kBuffered)
            runBuffered();
        else
            runPeriods();
    });
    return true;
}

void NullDevice::endOfStream() {
    queue_.endOfStream();
    ended_.store(true, std::memory_order_release);
}

void NullDevice::close() {
    // The exchange lets only one caller join, so the destructor's close after an explicit close
    // does nothing.
    if (!running_.exchange(false)) return;
    thread_.join();
}

std::uint64_t NullDevice::underruns() const {
    return periodFrames_ == kBuffered ? underruns_.load(std::memory_order_relaxed) : queue_.underruns();
}

void NullDevice::queue(const std::int16_t* data, int values) {
    if (!running_.load(std::memory_order_relaxed)) return;
    if (periodFrames_ != kBuffered) {
        queue_.push(data, values);
        return;
    }
    std::int64_t taken = taken_.load(std::memory_order_relaxed);
    if (!ring_.empty()) {
        // taken counts frames, so its value position is twice that, wrapped to the ring.
        std::size_t at = static_cast<std::size_t>(taken * 2) % ring_.size();
        for (int i = 0; i < values; ++i) {
            ring_[at] = data[i];
            at = at + 1 == ring_.size() ? 0 : at + 1;
        }
    }
    taken += values / 2;
    taken_.store(taken, std::memory_order_release);
    started_.store(true, std::memory_order_relaxed);

    // The block's memory is not needed any more; the notice waits only while the block
    // lies beyond the buffer ahead of the play position, or behind one that does.
    const std::uint32_t tail = pendingTail_.load(std::memory_order_relaxed);
    const std::uint32_t head = pendingHead_.load(std::memory_order_acquire);
    const bool inBuffer = taken - played_.load(std::memory_order_acquire) <= kBufferFrames;
    // A block is reported at once when no older block waits and it lies within kBufferFrames of
    // the play position (128 taken with 0 played, say). It is also reported at once when all eight
    // pending slots are taken.
    if ((head == tail && inBuffer) || tail - head >= kPendingCapacity) {
        client_->buffersDone(1);
        return;
    }
    pendingEnds_[tail % kPendingCapacity] = taken;
    pendingTail_.store(tail + 1, std::memory_order_release);
}

void NullDevice::playTaken(std::int64_t from, std::int64_t to) {
    if (!sink_) return;
    while (from < to) {
        const std::size_t at = static_cast<std::size_t>(from * 2) % ring_.size();
        // Each run stops at the ring's end: from frame 65500 sits at value 131000, leaving 36
        // frames before the next run starts at 0.
        const std::int64_t n = std::min<std::int64_t>(to - from, static_cast<std::int64_t>(ring_.size() - at) / 2);
        sink_(ring_.data() + at, static_cast<int>(n));
        from += n;
    }
}

void NullDevice::playSilence(std::int64_t frames) {
    if (sink_ && frames > 0) sink_(silence_.data(), static_cast<int>(frames));
}

void NullDevice::runBuffered() {
    auto origin = Clock::now();
    std::int64_t frames = 0;
    while (running_.load(std::memory_order_relaxed)) {
        // One period of play: what was taken, then silence for what was not.
        const std::int64_t taken = taken_.load(std::memory_order_acquire);
        const std::int64_t played = played_.load(std::memory_order_relaxed);
        const std::int64_t upTo = std::min(played + kPeriodFrames, taken);
        playTaken(played, upTo);
        playSilence(played + kPeriodFrames - upTo);
        // Silence before the first block or after endOfStream is expected, so only a shortfall
        // between the two counts as an underrun.
        if (upTo < played + kPeriodFrames && started_.load(std::memory_order_relaxed) &&
            !ended_.load(std::memory_order_acquire))
            underruns_.fetch_add(1, std::memory_order_relaxed);
        played_.store(upTo, std::memory_order_release);

        // Every waiting block now within the buffer is finished, in one notice.
        std::uint32_t head = pendingHead_.load(std::memory_order_relaxed);
        const std::uint32_t tail = pendingTail_.load(std::memory_order_acquire);
        int done = 0;
        // A block ending at 12000 with upTo 4096 lies 7904 frames ahead, within 8192, so it is
        // released in this notice.
        while (head != tail && pendingEnds_[head % kPendingCapacity] - upTo <= kBufferFrames) {
            ++head;
            ++done;
        }
        pendingHead_.store(head, std::memory_order_release);
        if (done > 0) client_->buffersDone(done);

        frames += kPeriodFrames;
        sleepUntilFrame(origin, frames);
    }
}

void NullDevice::runPeriods() {
    auto origin = Clock::now();
    std::int64_t frames = 0;
    while (running_.load(std::memory_order_relaxed)) {
        // Pulling renders the period on this thread; otherwise the frames come from blocks the
        // audio thread queued.
        if (pulled_)
            client_->renderFrames(period_.data(), periodFrames_);
        else
            queue_.pull(period_.data(), periodFrames_);
        if (sink_) sink_(period_.data(), periodFrames_);
        frames += periodFrames_;
        sleepUntilFrame(origin, frames);
    }
}

}  // namespace ww

namespace ww {

std::chrono::nanoseconds NullDevice::threadCpuTime() const {
    clockid_t clock{};
    timespec ts{};
    // Returns zero when the thread is not running or its CPU clock cannot be read.
    if (!running_.load() ||
        pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &clock) != 0 ||
        clock_gettime(clock, &ts) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace ww
