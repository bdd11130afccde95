// The stereo stream at 44100 frames per second converted to a device's own rate, pulled
// by the device: each call writes the frames the device asks for.
//
// Two uses, two filters:
// - A live stream (a sound device, an LV2 host) goes through zita-resampler's polyphase
//   filter, which gives each output frame as soon as the input it needs is there. Its
//   half-length of 28 frames of the lower rate, plus one frame of lead, is all the latency
//   conversion adds: 29 engine frames, 0.66 ms, above 44100 (32 device frames at 48000,
//   63 at 96000, 126 at 192000); about 29 device frames below it (1.3 ms at 22050).
//   Flat within 0.01 dB to 18 kHz and 0.15 dB to 20 kHz; for a full-scale sine up to
//   18 kHz everything else stays below -110 dBFS. A rate that shares no small ratio with 44100 (47999, say) takes
//   the library's variable-ratio filter instead, whose interpolated coefficients leave
//   about -93 dBFS.
// - An offline render (render --rate) goes through libsoxr at its high quality (flat
//   within 0.01 dB to 20 kHz, images and aliases below -130 dBFS), where latency does not
//   matter; the first frame out is the engine's first.
//
// The live converter is paced by the device: after D device frames it has taken exactly
// floor(D x 44100 / rate) engine frames, so it never drifts and never takes more than the
// period needs. convert calls Source::pull once or more, each time for at most
// kChunkFrames frames, in stream order, and only for frames due by the end of the period
// it is filling; the source gives exactly the frames asked. A source may compute them
// right there (the engine inside the device's callback): nothing else is pulled early.
// The filter starts with its half-length and one frame of silence in front, which is
// what lets every period be filled from the frames due by its end.
//
// Threads. open and close on the UI thread (they allocate); convert on the device's
// thread, without allocating, locking or waiting. State belongs to one open stream:
// opening again starts from a clean filter.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct soxr;        // libsoxr's converter
class Resampler;    // zita-resampler's filter for a fixed ratio
class VResampler;   // and for any ratio

namespace ww {

class RateConverter {
public:
    static constexpr int kEngineRate = 44100;
    static constexpr int kMinRate = 22050;
    static constexpr int kMaxRate = 192000;
    static bool isSupportedRate(long rate) { return rate >= kMinRate && rate <= kMaxRate; }

    // Engine frames a call of Source::pull is asked for, at most.
    static constexpr int kChunkFrames = 512;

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
    bool isOpen() const { return soxr_ != nullptr || fixed_ != nullptr || variable_ != nullptr; }
    int deviceRate() const { return deviceRate_; }

    // Device thread. Writes `frames` interleaved stereo frames at the device rate.
    void convert(float* out, int frames, Source& source) noexcept;

    // UI thread, offline only: a stream that is pushed rather than pulled (a recording as
    // it reaches its file). push appends to `out` what the filter can give once it has
    // taken `frames` frames of `in`; end, once the stream has ended, appends the rest.
    // The output is the same however the input is cut into pushes, and the same as
    // convert gives for the same frames.
    void push(const float* in, int frames, std::vector<float>& out);
    void end(std::vector<float>& out);

    // Device frames between an engine frame and its sound at the device rate (0 offline):
    // the filter's half-length and the one frame of lead the pacing needs.
    double delayFrames() const { return delay_; }
    // Device thread (or after it). Engine frames taken and device frames given since open.
    long long framesPulled() const { return pulled_; }
    long long framesDelivered() const { return delivered_; }
    // Device frames written as silence because the filter had no input left for them.
    // The lead in front makes this never happen; kept to prove it.
    long long framesStarved() const { return starved_; }

private:
    // The live filter's half-length in engine frames, and its cutoff relative to 22050 Hz
    // (or to half the device's rate, below 44100): measured as the shortest that keeps
    // 16-bit quality to 20 kHz (bench/converter_choice).
    static constexpr unsigned kHalfLength = 28;
    static constexpr double kCutoff = 0.98;

    bool openLive(std::string& error);
    bool openOffline(std::string& error);
    template <class Filter>
    void convertPaced(Filter& filter, float* out, int frames, Source& source) noexcept;
    void convertOnDemand(float* out, int frames, Source& source) noexcept;

    std::unique_ptr<Resampler> fixed_;
    std::unique_ptr<VResampler> variable_;
    ::soxr* soxr_ = nullptr;
    int deviceRate_ = kEngineRate;
    double delay_ = 0;
    // Room for a chunk beside the few frames the live filter leaves untaken.
    static constexpr int kInputFrames = kChunkFrames + 32;

    std::vector<float> input_;  // kInputFrames stereo frames
    int inputAt_ = 0;           // offline: frames of input_ already given to the filter
    int inputFrames_ = 0;       // frames in input_ (live: pulled, not yet taken by the filter)
    long long pulled_ = 0;
    long long delivered_ = 0;
    long long starved_ = 0;
};

}  // namespace ww
