#include "audio/device/RateConverter.h"

#include <soxr.h>

#include <algorithm>

namespace ww {

namespace {

class Silence final : public RateConverter::Source {
public:
    void pull(float* out, int frames) noexcept override { std::fill(out, out + 2 * frames, 0.0f); }
};

// Device periods the filter runs over while it is primed, at three sizes: enough for
// every buffer of libsoxr to reach the size it keeps from then on.
constexpr int kPrimePeriods = 16;
constexpr int kPrimePeriodFrames = 1024;

}  // namespace

RateConverter::RateConverter() : input_(2 * kChunkFrames) {}

RateConverter::~RateConverter() { close(); }

bool RateConverter::open(int deviceRate, std::string& error, bool prime) {
    close();
    if (!isSupportedRate(deviceRate) || deviceRate == kEngineRate) {
        error = "no conversion from 44100 to " + std::to_string(deviceRate) + " frames a second";
        return false;
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the filter runs inside the device's callback.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t e = nullptr;
    soxr_ = soxr_create(kEngineRate, deviceRate, 2, &e, &io, &quality, &runtime);
    if (soxr_ == nullptr || e != nullptr) {
        error = std::string("the rate converter could not be made: ") + (e != nullptr ? e : "no reason given");
        close();
        return false;
    }
    deviceRate_ = deviceRate;
    inputAt_ = inputFrames_ = 0;
    pulled_ = delivered_ = 0;
    if (prime) {
        // The filter works in blocks of its own: how far the engine frames taken run
        // ahead of the device's varies from period to period. The most is the delay.
        Silence silence;
        std::vector<float> out(2 * kPrimePeriodFrames);
        for (int size : {kPrimePeriodFrames, kPrimePeriodFrames / 4, 64})
            for (int i = 0; i < kPrimePeriods * kPrimePeriodFrames / size; ++i) {
                convert(out.data(), size, silence);
                delay_ = std::max(delay_, static_cast<double>(pulled_) * deviceRate_ / kEngineRate -
                                              static_cast<double>(delivered_));
            }
    }
    return true;
}

void RateConverter::close() {
    if (soxr_ != nullptr) soxr_delete(soxr_);
    soxr_ = nullptr;
    deviceRate_ = kEngineRate;
    delay_ = 0;
}

void RateConverter::convert(float* out, int frames, Source& source) noexcept {
    delivered_ += frames;
    int done = 0;
    int idle = 0;
    while (done < frames) {
        std::size_t used = 0;
        std::size_t made = 0;
        if (inputAt_ == inputFrames_) {
            // What the filter already holds goes first (an empty input, not a null one,
            // which would end the stream); only what it cannot give is pulled anew, so
            // the engine frames taken follow the device's frames without drifting ahead.
            soxr_process(soxr_, input_.data(), 0, &used, out + 2 * done, static_cast<std::size_t>(frames - done),
                         &made);
            done += static_cast<int>(made);
            if (done == frames) break;
            // The engine frames that the rest of the period needs, rounded up; the filter
            // keeps what it cannot use yet.
            const long long need =
                (static_cast<long long>(frames - done) * kEngineRate + deviceRate_ - 1) / deviceRate_;
            inputFrames_ = static_cast<int>(std::clamp<long long>(need, 1, kChunkFrames));
            inputAt_ = 0;
            source.pull(input_.data(), inputFrames_);
            pulled_ += inputFrames_;
        }
        soxr_process(soxr_, input_.data() + 2 * inputAt_, static_cast<std::size_t>(inputFrames_ - inputAt_), &used,
                     out + 2 * done, static_cast<std::size_t>(frames - done), &made);
        inputAt_ += static_cast<int>(used);
        done += static_cast<int>(made);
        // The filter always takes input or gives output; should it ever do neither, the
        // period ends in silence rather than never.
        idle = used == 0 && made == 0 ? idle + 1 : 0;
        if (idle > 4) {
            std::fill(out + 2 * done, out + 2 * frames, 0.0f);
            return;
        }
    }
}

}  // namespace ww
