// The stereo stream at 44100 frames per second converted to a device's own rate, pulled
// by the device: each call writes the frames the device asks for. libsoxr does the
// filtering (its high quality: flat within 0.01 dB to 20 kHz, images and aliases below
// -130 dBFS).
//
// Opened for a device, the converter takes the engine frames at the device's pace:
// after D device frames it has taken exactly floor(D x 44100 / rate) engine frames, a
// period's worth per call, so it never drifts and never asks the queue for more than a
// period needs. libsoxr gives its output in blocks of its own, so what it gives goes
// into a FIFO that starts with enough silence (measured while priming) never to run dry:
// that silence and the filter's own delay are the latency conversion adds. Opened for an offline render instead, it
// takes whatever the output needs, and the first frame out is the engine's first.
//
// Threads. open and close on the UI thread (they allocate); convert on the device's
// thread, without allocating, locking or waiting: open runs the filter over silence first
// so that every buffer it keeps has reached its size. State belongs to one open stream:
// opening again starts from a clean filter.
#pragma once

#include <string>
#include <vector>

struct soxr;  // libsoxr's converter

namespace ww {

class RateConverter {
public:
    static constexpr int kEngineRate = 44100;
    static constexpr int kMinRate = 22050;
    static constexpr int kMaxRate = 192000;
    static bool isSupportedRate(long rate) { return rate >= kMinRate && rate <= kMaxRate; }

    // Where the engine frames come from: writes `frames` interleaved stereo frames.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void pull(float* out, int frames) noexcept = 0;
    };

    enum class Use { kDevice, kOffline };

    RateConverter();
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // UI thread. Prepares conversion from 44100 to `deviceRate` (kMinRate..kMaxRate, not
    // 44100). False with the reason in `error`.
    bool open(int deviceRate, std::string& error, Use use = Use::kDevice);
    void close();
    bool isOpen() const { return soxr_ != nullptr; }
    int deviceRate() const { return deviceRate_; }

    // Device thread. Writes `frames` interleaved stereo frames at the device rate.
    void convert(float* out, int frames, Source& source) noexcept;

    // Device frames of the latency conversion adds: the FIFO's silence and the filter's
    // own delay (0 offline).
    double delayFrames() const { return delay_; }
    // Device thread (or after it). Engine frames taken and device frames given since open,
    // the priming's not included.
    long long framesPulled() const { return pulled_; }
    long long framesDelivered() const { return delivered_; }

private:
    // Engine frames taken from the source at once, at most.
    static constexpr int kChunkFrames = 512;
    // Room of the FIFO: the silence in front plus libsoxr's largest block, with room to
    // spare even at 192000.
    static constexpr int kFifoFrames = 16384;

    void convertPaced(float* out, int frames, Source& source) noexcept;
    void convertOnDemand(float* out, int frames, Source& source) noexcept;
    // Runs `frames` engine frames through the filter into the FIFO.
    void feed(const float* in, int frames) noexcept;
    void takeFromFifo(float* out, int frames) noexcept;

    ::soxr* soxr_ = nullptr;
    Use use_ = Use::kDevice;
    int deviceRate_ = kEngineRate;
    double delay_ = 0;
    std::vector<float> input_;  // kChunkFrames stereo frames
    int inputAt_ = 0;           // offline: frames of input_ already given to the filter
    int inputFrames_ = 0;       // offline: frames in input_
    std::vector<float> fifo_;   // kFifoFrames stereo frames, a ring
    int fifoRead_ = 0;
    int fifoFrames_ = 0;
    long long pulled_ = 0;
    long long delivered_ = 0;
};

}  // namespace ww
