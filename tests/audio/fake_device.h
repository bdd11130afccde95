// A sound device for the stream's tests: it keeps a copy of every queued block and
// reports a buffer as played only when the test says so, so the test decides when the
// audio thread refills.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio/core/AudioDevice.h"

namespace ww::test {

class FakeDevice final : public AudioDevice {
public:
    bool openSucceeds = true;
    // A device that computes each period in its callback: the test asks for the periods
    // (pullPeriod) on its own thread, as the device's callback would.
    bool pulls = false;
    int period = 0;  // what periodFrames says
    int rate = 44100;  // what deviceRate says (the stream's frames are not converted here)
    int deviceRate() const override { return rate; }
    bool pullsFrames() const override { return pulls; }
    int periodFrames() const override { return period; }
    std::vector<std::int16_t> pullPeriod(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(2 * frames), 7);
        client_->renderFrames(out.data(), frames);
        return out;
    }

    bool open(DeviceClient& client, std::string& error) override {
        std::scoped_lock lock(mutex_);
        ++opens_;
        if (!openSucceeds) {
            error = "no such device";
            return false;
        }
        client_ = &client;
        closed_ = false;
        stopReason_.clear();
        return true;
    }
    void queue(const std::int16_t* data, int values) override {
        std::scoped_lock lock(mutex_);
        blocks_.emplace_back(data, data + values);
        changed_.notify_all();
    }
    void endOfStream() override {}
    void close() override {
        std::scoped_lock lock(mutex_);
        closed_ = true;
    }
    std::uint64_t underruns() const override { return underrunCount.load(); }
    std::atomic<std::uint64_t> underrunCount{0};  // what the device reports
    std::string name() const override { return "fake"; }
    std::string stopReason() const override {
        std::scoped_lock lock(mutex_);
        return stopReason_;
    }

    // The device stops by itself, as when its server goes away.
    void stop(const std::string& reason) {
        {
            std::scoped_lock lock(mutex_);
            stopReason_ = reason;
        }
        client_->deviceStopped();
    }

    // The oldest `n` buffers not yet reported have played.
    void complete(int n) {
        if (n > 0) client_->buffersDone(n);
    }
    // Waits (at most 10 s) until `n` blocks have been queued in all.
    bool waitForBlocks(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return blocks_.size() >= n; });
    }
    // Plays `n` buffers and waits for the refills they cause.
    bool advance(int n) {
        const std::size_t want = blockCount() + static_cast<std::size_t>(n);
        complete(n);
        return waitForBlocks(want);
    }

    std::size_t blockCount() const {
        std::scoped_lock lock(mutex_);
        return blocks_.size();
    }
    std::vector<std::int16_t> block(std::size_t i) const {
        std::scoped_lock lock(mutex_);
        return blocks_.at(i);
    }
    int opens() const {
        std::scoped_lock lock(mutex_);
        return opens_;
    }
    bool closed() const {
        std::scoped_lock lock(mutex_);
        return closed_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::int16_t>> blocks_;
    DeviceClient* client_ = nullptr;
    int opens_ = 0;
    bool closed_ = false;
    std::string stopReason_;
};

}  // namespace ww::test
