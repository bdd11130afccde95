// A sound device without sound hardware: a thread of its own takes one period of frames
// from the queue at the real-time rate of 44100 frames per second and throws it away
// (or hands it to a sink), exactly as a real device's callback would.
//
// Its period is either fixed, or (the default) the rest of the block at the head of the
// queue: then it wakes once per block, like a device that plays whole buffers, instead of
// every 64 frames. Each wake-up of a sleeping thread costs tens of microseconds of a
// virtual machine's processor, so fixed small periods cost more than the engine itself
// while the transport is stopped.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/BlockQueue.h"

namespace ww {

class NullDevice final : public AudioDevice {
public:
    // Receives what is "played", period by period, on the device's thread.
    using Sink = std::function<void(const std::int16_t* values, int frames)>;

    // Periods of the head block's rest (with periods of kIdleFrames while nothing is
    // queued), or of `periodFrames` frames when that is given (> 0).
    static constexpr int kFollowBlocks = 0;
    static constexpr int kIdleFrames = 64;
    // The longest period: the largest block the stream queues.
    static constexpr int kMaxPeriodFrames = 8192;
    explicit NullDevice(int periodFrames = kFollowBlocks, Sink sink = {});
    ~NullDevice() override;

    bool open(DeviceClient& client, std::string& error) override;
    void queue(const std::int16_t* data, int values) override;
    void endOfStream() override { queue_.endOfStream(); }
    void close() override;
    std::uint64_t underruns() const override { return queue_.underruns(); }
    std::string name() const override { return "null"; }

private:
    void run();

    BlockQueue queue_;
    int periodFrames_;  // kFollowBlocks or a fixed period
    Sink sink_;
    std::vector<std::int16_t> period_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

}  // namespace ww
