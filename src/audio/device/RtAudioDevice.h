// The sound device through RtAudio: PulseAudio or ALSA. RtAudio asks for sound in periods
// of its own size from a real-time callback, which takes the frames from the queued
// blocks and never waits: when nothing is queued it plays silence and counts an underrun.
// PulseAudio plays at 44100 (the server converts); ALSA at 44100 when the device offers
// it, else at the device's preferred rate, to which the stream is converted. A write
// error that is no underrun (the card is gone) stops the device.
#pragma once

#include <RtAudio.h>

#include <atomic>
#include <memory>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/BlockQueue.h"
#include "audio/rate/RateConverter.h"

namespace ww {

class RtAudioDevice final : public AudioDevice, private RateConverter::Source {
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
    int deviceRate() const override { return rate_; }
    double conversionDelay() const override;
    std::string stopReason() const override;
    // The frames RtAudio settled on for each callback.
    int periodFrames() const override { return period_.load(std::memory_order_relaxed); }

private:
    static int callback(void* output, void* input, unsigned int frames, double time,
                        RtAudioStreamStatus status, void* self);
    static void streamError(RtAudioError::Type type, const std::string& text);
    bool tryOpen(RtAudio::Api api, std::string& error);
    void pull(float* out, int frames) noexcept override { queue_.pull(out, frames); }

    std::vector<RtAudio::Api> apis_;
    std::string clientName_;
    std::unique_ptr<RtAudio> rt_;
    RtAudio::Api api_ = RtAudio::UNSPECIFIED;
    bool floatSamples_ = false;
    int rate_ = 44100;
    RateConverter converter_;
    DeviceClient* client_ = nullptr;
    std::atomic<bool> stopped_{false};
    std::string reason_;  // written before stopped_
    BlockQueue queue_;
    std::atomic<bool> open_{false};
    std::atomic<int> period_{0};
    std::atomic<std::uint64_t> deviceUnderflows_{0};
};

}  // namespace ww
