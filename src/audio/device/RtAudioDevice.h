// The sound device through RtAudio: JACK, PulseAudio or ALSA. RtAudio asks for sound in
// periods of its own size from a real-time callback, which takes the frames from the
// queued blocks and never waits: when nothing is queued it plays silence and counts an
// underrun.
#pragma once

#include <RtAudio.h>

#include <atomic>
#include <memory>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/BlockQueue.h"

namespace ww {

class RtAudioDevice final : public AudioDevice {
public:
    // The APIs are tried in order; the first that opens is used.
    RtAudioDevice(std::vector<RtAudio::Api> apis, std::string clientName);
    ~RtAudioDevice() override;

    bool open(DeviceClient& client, std::string& error) override;
    void queue(const std::int16_t* data, int values) override;
    void endOfStream() override { queue_.endOfStream(); }
    void close() override;
    std::uint64_t underruns() const override { return queue_.underruns(); }
    std::uint64_t serverUnderflows() const override { return deviceUnderflows_.load(std::memory_order_relaxed); }
    std::string name() const override;

private:
    static int callback(void* output, void* input, unsigned int frames, double time,
                        RtAudioStreamStatus status, void* self);
    bool tryOpen(RtAudio::Api api, std::string& error);

    std::vector<RtAudio::Api> apis_;
    std::string clientName_;
    std::unique_ptr<RtAudio> rt_;
    RtAudio::Api api_ = RtAudio::UNSPECIFIED;
    bool floatSamples_ = false;
    BlockQueue queue_;
    std::atomic<bool> open_{false};
    std::atomic<std::uint64_t> deviceUnderflows_{0};
};

}  // namespace ww
