#include "audio/rate/RateConverter.h"

#include <soxr.h>

#include <algorithm>

namespace ww {

namespace {

class Silence final : public RateConverter::Source {
public:
    void pull(float* out, int frames) noexcept override { std::fill(out, out + 2 * frames, 0.0f); }
};

// The priming: a second of silence at each of these period sizes, enough for every buffer
// of libsoxr to reach the size it keeps from then on and for its largest block to show.
constexpr int kPrimePeriods[] = {1024, 256, 64, 1000};
// Frames of silence the FIFO starts the priming with: more than libsoxr ever holds back.
constexpr int kPrimeSilence = 8192;
// What the FIFO keeps at its lowest, beyond the need seen while priming.
constexpr int kSpareFrames = 32;

}  // namespace

RateConverter::RateConverter() : input_(2 * kChunkFrames), fifo_(2 * kFifoFrames) {}

RateConverter::~RateConverter() { close(); }

bool RateConverter::open(int deviceRate, std::string& error, Use use) {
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
        error =
            std::string("the rate converter could not be made: ") + (e != nullptr ? e : "no reason given");
        close();
        return false;
    }
    use_ = use;
    deviceRate_ = deviceRate;
    inputAt_ = inputFrames_ = 0;
    fifoRead_ = fifoFrames_ = 0;
    pulled_ = delivered_ = 0;
    if (use_ == Use::kDevice) {
        std::fill(fifo_.begin(), fifo_.end(), 0.0f);
        fifoFrames_ = kPrimeSilence;
        Silence silence;
        std::vector<float> out(2 * 1024);
        int lowest = fifoFrames_;
        for (int size : kPrimePeriods)
            for (int done = 0; done < deviceRate; done += size) {
                convert(out.data(), size, silence);
                lowest = std::min(lowest, fifoFrames_);
            }
        // Keep just the silence that the lowest point needed.
        const int drop = std::max(0, lowest - kSpareFrames);
        fifoRead_ = (fifoRead_ + drop) % kFifoFrames;
        fifoFrames_ -= drop;
        // The latency: that silence, and what the filter itself holds back (its own
        // delay, in device frames).
        delay_ = fifoFrames_ + soxr_delay(soxr_);
        pulled_ = delivered_ = 0;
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
    if (use_ == Use::kDevice)
        convertPaced(out, frames, source);
    else
        convertOnDemand(out, frames, source);
}

void RateConverter::convertPaced(float* out, int frames, Source& source) noexcept {
    // The engine frames due by the end of this period, exactly.
    delivered_ += frames;
    const long long due = delivered_ * kEngineRate / deviceRate_;
    while (pulled_ < due) {
        const int n = static_cast<int>(std::min<long long>(due - pulled_, kChunkFrames));
        source.pull(input_.data(), n);
        pulled_ += n;
        feed(input_.data(), n);
    }
    takeFromFifo(out, frames);
}

void RateConverter::feed(const float* in, int frames) noexcept {
    int at = 0;
    for (;;) {
        const int tail = (fifoRead_ + fifoFrames_) % kFifoFrames;
        const int room = std::min(kFifoFrames - fifoFrames_, kFifoFrames - tail);
        std::size_t used = 0;
        std::size_t made = 0;
        // An empty input, never a null one (that would end the stream), lets the filter
        // give what it still holds.
        soxr_process(soxr_, in + 2 * at, static_cast<std::size_t>(frames - at), &used,
                     fifo_.data() + 2 * tail, static_cast<std::size_t>(room), &made);
        at += static_cast<int>(used);
        fifoFrames_ += static_cast<int>(made);
        if (made == 0 && (at == frames || used == 0)) return;
    }
}

void RateConverter::takeFromFifo(float* out, int frames) noexcept {
    int done = 0;
    while (done < frames && fifoFrames_ > 0) {
        const int n = std::min({frames - done, fifoFrames_, kFifoFrames - fifoRead_});
        std::copy_n(fifo_.data() + 2 * fifoRead_, 2 * n, out + 2 * done);
        fifoRead_ = (fifoRead_ + n) % kFifoFrames;
        fifoFrames_ -= n;
        done += n;
    }
    // Only if the filter held back more than it ever did while primed.
    std::fill(out + 2 * done, out + 2 * frames, 0.0f);
}

void RateConverter::convertOnDemand(float* out, int frames, Source& source) noexcept {
    delivered_ += frames;
    int done = 0;
    int idle = 0;
    while (done < frames) {
        std::size_t used = 0;
        std::size_t made = 0;
        if (inputAt_ == inputFrames_) {
            // What the filter already holds goes first; only what it cannot give is
            // pulled anew.
            soxr_process(soxr_, input_.data(), 0, &used, out + 2 * done,
                         static_cast<std::size_t>(frames - done), &made);
            done += static_cast<int>(made);
            if (done == frames) break;
            // The engine frames that the rest of the output needs, rounded up; the filter
            // keeps what it cannot use yet.
            const long long need =
                (static_cast<long long>(frames - done) * kEngineRate + deviceRate_ - 1) / deviceRate_;
            inputFrames_ = static_cast<int>(std::clamp<long long>(need, 1, kChunkFrames));
            inputAt_ = 0;
            source.pull(input_.data(), inputFrames_);
            pulled_ += inputFrames_;
        }
        soxr_process(soxr_, input_.data() + 2 * inputAt_, static_cast<std::size_t>(inputFrames_ - inputAt_),
                     &used, out + 2 * done, static_cast<std::size_t>(frames - done), &made);
        inputAt_ += static_cast<int>(used);
        done += static_cast<int>(made);
        // The filter always takes input or gives output; should it ever do neither, the
        // rest is silence rather than a loop without end.
        idle = used == 0 && made == 0 ? idle + 1 : 0;
        if (idle > 4) {
            std::fill(out + 2 * done, out + 2 * frames, 0.0f);
            return;
        }
    }
}

}  // namespace ww
