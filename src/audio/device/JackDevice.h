// The sound device as a JACK client of its own: client name "wirewright" (or the one
// asked for; the server makes it unique when it is taken), output ports "left" and
// "right", connected to the first two physical playback ports unless asked not to. The
// server's rate is the device's: where it is not 44100, the stream is converted to it.
//
// The process callback (the server's real-time thread) takes the frames from the queued
// blocks, through the converter when one runs, and never allocates, locks or waits. A
// server that goes away (it stopped or was killed) is reported to the client once, with
// the server's reason; one that goes silent without a notice is noticed after
// kStallSeconds.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/BlockQueue.h"
#include "audio/device/RateConverter.h"

namespace ww {

class JackDevice final : public AudioDevice, private RateConverter::Source {
public:
    JackDevice(std::string clientName, bool connectPorts);
    ~JackDevice() override;

    bool open(DeviceClient& client, std::string& error) override;
    void queue(const std::int16_t* data, int values) override;
    void endOfStream() override { queue_.endOfStream(); }
    void close() override;
    std::uint64_t underruns() const override { return queue_.underruns(); }
    std::uint64_t serverUnderflows() const override { return xruns_.load(std::memory_order_relaxed); }
    std::string name() const override { return "JACK"; }
    int deviceRate() const override { return rate_; }
    double conversionDelay() const override;
    std::string stopReason() const override;
    bool stalled() override;

    // While open: the client's name as the server gave it.
    std::string clientName() const;

private:
    static int process(jack_nframes_t frames, void* self);
    static void shutdown(jack_status_t code, const char* reason, void* self);
    static int xrun(void* self);
    void pull(float* out, int frames) noexcept override;
    void connectToPlayback();

    static constexpr double kStallSeconds = 1.5;
    // Frames handed to the ports at once; a longer period takes several.
    static constexpr int kScratchFrames = 1024;

    std::string clientName_;
    bool connectPorts_;
    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, 2> ports_{};
    int rate_ = 44100;
    RateConverter converter_;
    BlockQueue queue_;
    DeviceClient* listener_ = nullptr;
    std::vector<float> scratch_;  // interleaved
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    std::array<char, 256> reason_{};  // written once, before stopped_
    std::atomic<std::uint64_t> xruns_{0};
    // When the process callback last ran (steady clock, ns), and when the client was
    // activated: a server that dies without a shutdown notice (PipeWire's JACK does so)
    // is noticed by its silence.
    std::atomic<std::int64_t> lastProcess_{0};
    bool stalledFlag_ = false;  // UI thread
};

}  // namespace ww
