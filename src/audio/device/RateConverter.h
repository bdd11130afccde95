// The stereo stream at 44100 frames per second converted to a device's own rate, pulled
// by the device: each call writes the frames the device asks for and takes from its
// source the engine frames that makes, however they fall. libsoxr does the filtering (its
// high quality: flat within 0.01 dB to 20 kHz, images and aliases below -130 dBFS).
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

    RateConverter();
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // UI thread. Prepares conversion from 44100 to `deviceRate` (kMinRate..kMaxRate, not
    // 44100). `prime` runs the filter over silence first, as a device needs (the frames
    // it gives are dropped); an offline render leaves it out, so that its first frame is
    // the engine's first. False with the reason in `error`.
    bool open(int deviceRate, std::string& error, bool prime = true);
    void close();
    bool isOpen() const { return soxr_ != nullptr; }
    int deviceRate() const { return deviceRate_; }

    // Device thread. Writes `frames` interleaved stereo frames at the device rate.
    void convert(float* out, int frames, Source& source) noexcept;

    // Frames at the device rate that the engine frames taken run ahead of those given, at
    // most (measured while primed; 0 unprimed): the latency conversion adds.
    double delayFrames() const { return delay_; }
    // Device thread (or after it). Engine frames taken and device frames given since open,
    // the priming's included.
    long long framesPulled() const { return pulled_; }
    long long framesDelivered() const { return delivered_; }

private:
    // Engine frames taken from the source at once, at most.
    static constexpr int kChunkFrames = 512;

    ::soxr* soxr_ = nullptr;
    int deviceRate_ = kEngineRate;
    double delay_ = 0;
    std::vector<float> input_;  // kChunkFrames stereo frames
    int inputAt_ = 0;           // frames of input_ already given to the filter
    int inputFrames_ = 0;       // frames in input_
    long long pulled_ = 0;
    long long delivered_ = 0;
};

}  // namespace ww
