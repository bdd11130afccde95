#include "audio/device/NullDevice.h"

#include <algorithm>
#include <chrono>

namespace ww {

NullDevice::NullDevice(int periodFrames, Sink sink)
    : periodFrames_(periodFrames),
      sink_(std::move(sink)),
      period_(static_cast<std::size_t>(periodFrames > 0 ? periodFrames : kMaxPeriodFrames) * 2) {}

NullDevice::~NullDevice() { close(); }

bool NullDevice::open(DeviceClient& client, std::string& error) {
    if (running_.load()) {
        error = "the null device is already open";
        return false;
    }
    queue_.restart(&client);
    running_.store(true);
    thread_ = std::thread([this] { run(); });
    return true;
}

void NullDevice::queue(const std::int16_t* data, int values) {
    if (running_.load(std::memory_order_relaxed)) queue_.push(data, values);
}

void NullDevice::close() {
    if (!running_.exchange(false)) return;
    thread_.join();
}

void NullDevice::run() {
    using Clock = std::chrono::steady_clock;
    // Deadlines count from one origin, so that rounding never accumulates into drift.
    auto origin = Clock::now();
    std::int64_t frames = 0;
    while (running_.load(std::memory_order_relaxed)) {
        int period = periodFrames_;
        if (period == kFollowBlocks) {
            const int head = queue_.headFrames();
            period = head == 0 ? kIdleFrames : std::min(head, kMaxPeriodFrames);
        }
        queue_.pull(period_.data(), period);
        if (sink_) sink_(period_.data(), period);
        frames += period;
        auto due = origin + std::chrono::nanoseconds(frames * 1'000'000'000 / 44100);
        const auto now = Clock::now();
        if (now - due > std::chrono::milliseconds(100)) {
            // Far behind (the machine stalled): carry on from now instead of rushing.
            origin = now;
            frames = 0;
            due = now;
        }
        std::this_thread::sleep_until(due);
    }
}

}  // namespace ww
