// A sound device without sound hardware: a thread of its own plays the queued sound at the
// real-time rate of 44100 frames per second and throws it away (or hands it to a sink).
//
// By default it works like a device with a buffer of its own of kBufferFrames frames: it
// takes each block as it is queued, and reports it finished as soon as the block lies
// within that buffer ahead of the play position, at once when there is room (from inside
// queue), or later from its thread, which wakes every kPeriodFrames. So the audio thread
// renders many small blocks in one wake-up, and neither thread wakes once per block: each
// wake-up of a sleeping thread costs tens of microseconds of a virtual machine's
// processor, which at blocks of 128 frames cost more than the engine itself while the
// transport was stopped. Nothing hears the null device, so its depth harms no one.
//
// Given a fixed period instead, it takes exactly that many frames from the queue per
// period, across blocks, and reports each block when its last frame has played, exactly
// as a real device's callback would; or, made to pull, it computes each period when it
// plays it (DeviceClient::renderFrames), as the JACK device does.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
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

    // The buffered device (the default), or periods of `periodFrames` frames when that is
    // given (> 0).
    static constexpr int kBuffered = 0;
    static constexpr int kBufferFrames = 8192;                // about 186 ms
    static constexpr int kPeriodFrames = kBufferFrames / 2;  // about 93 ms
    // The largest block the stream queues.
    static constexpr int kMaxBlockFrames = 8192;
    enum class Feed { kQueued, kPulled };
    explicit NullDevice(int periodFrames = kBuffered, Sink sink = {}, Feed feed = Feed::kQueued);
    ~NullDevice() override;

    bool open(DeviceClient& client, std::string& error) override;
    void queue(const std::int16_t* data, int values) override;
    void endOfStream() override;
    void close() override;
    std::uint64_t underruns() const override;
    std::string name() const override { return "null"; }
    bool pullsFrames() const override { return pulled_; }
    int periodFrames() const override { return periodFrames_; }
    // Processor time the device's thread has used (on a pulling device: the audio work).
    std::chrono::nanoseconds threadCpuTime() const;

private:
    void runPeriods();
    void runBuffered();
    // Buffered: hands the sink what was taken in [from, to) (frames since open).
    void playTaken(std::int64_t from, std::int64_t to);
    void playSilence(std::int64_t frames);  // at most kPeriodFrames

    int periodFrames_;  // kBuffered or a fixed period
    bool pulled_;       // with a fixed period only
    Sink sink_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    DeviceClient* client_ = nullptr;

    // Fixed periods.
    BlockQueue queue_;
    std::vector<std::int16_t> period_;

    // Buffered. Frames taken (audio thread) and played (device thread) since open; the
    // ends of the taken blocks not yet reported, oldest first. The stream has at most five
    // blocks out, so the ring (only with a sink) holds every frame not yet played.
    static constexpr std::uint32_t kPendingCapacity = 8;
    static constexpr std::size_t kRingValues = 2 * 65536;
    std::atomic<std::int64_t> taken_{0};
    std::atomic<std::int64_t> played_{0};
    std::array<std::int64_t, kPendingCapacity> pendingEnds_{};
    std::atomic<std::uint32_t> pendingHead_{0};  // device thread writes
    std::atomic<std::uint32_t> pendingTail_{0};  // audio thread writes
    std::vector<std::int16_t> ring_;
    std::vector<std::int16_t> silence_;  // one period of it, for the sink
    std::atomic<bool> started_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> underruns_{0};
};

}  // namespace ww
