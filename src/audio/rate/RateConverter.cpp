#include "audio/rate/RateConverter.h"

#include <soxr.h>
#include <zita-resampler/resampler.h>
#include <zita-resampler/vresampler.h>

#include <algorithm>

namespace ww {

RateConverter::RateConverter() : input_(2 * kInputFrames) {}

RateConverter::~RateConverter() { close(); }

bool RateConverter::open(int deviceRate, std::string& error, Use use) {
    close();
    if (!isSupportedRate(deviceRate) || deviceRate == kEngineRate) {
        error = "no conversion from 44100 to " + std::to_string(deviceRate) + " frames a second";
        return false;
    }
    deviceRate_ = deviceRate;
    inputAt_ = inputFrames_ = 0;
    pulled_ = delivered_ = starved_ = 0;
    const bool opened = use == Use::kDevice ? openLive(error) : openOffline(error);
    if (!opened) close();
    return opened;
}

bool RateConverter::openLive(std::string& error) {
    // Most device rates share a small ratio with 44100 (48000 is 160/147 of it), and the
    // fixed-ratio filter takes its exact phases from a table; any other takes the
    // variable-ratio one.
    auto fixed = std::make_unique<Resampler>();
    if (fixed->setup(kEngineRate, static_cast<unsigned>(deviceRate_), 2, kHalfLength, kCutoff) == 0) {
        fixed_ = std::move(fixed);
    } else {
        auto variable = std::make_unique<VResampler>();
        if (variable->setup(static_cast<double>(deviceRate_) / kEngineRate, 2, kHalfLength, kCutoff) != 0) {
            error = "the rate converter could not be made for " + std::to_string(deviceRate_) +
                    " frames a second";
            return false;
        }
        variable_ = std::move(variable);
    }
    // The half-length in engine frames (longer than kHalfLength below 44100, where it
    // counts device frames).
    const int half = (fixed_ ? fixed_->inpsize() : variable_->inpsize()) / 2;
    // The lead: silence enough to fill the filter's window but for one frame, taken
    // without output, and one more frame in front of the first pulled one. Then each
    // output frame needs only engine frames that are due by the end of its period.
    const auto prime = [half](auto& filter) {
        filter.inp_count = static_cast<unsigned>(2 * half - 1);
        filter.inp_data = nullptr;  // silence
        filter.out_count = 1;       // never reached: the window is one frame short
        filter.out_data = nullptr;
        filter.process();
    };
    if (fixed_)
        prime(*fixed_);
    else
        prime(*variable_);
    std::fill_n(input_.begin(), 2, 0.0f);
    inputFrames_ = 1;
    // A step at engine frame e crosses its half at e + half + 1 in engine time.
    delay_ = static_cast<double>(half + 1) * deviceRate_ / kEngineRate;
    return true;
}

bool RateConverter::openOffline(std::string& error) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t e = nullptr;
    soxr_ = soxr_create(kEngineRate, deviceRate_, 2, &e, &io, &quality, &runtime);
    if (soxr_ == nullptr || e != nullptr) {
        error =
            std::string("the rate converter could not be made: ") + (e != nullptr ? e : "no reason given");
        return false;
    }
    delay_ = 0;
    return true;
}

void RateConverter::close() {
    fixed_.reset();
    variable_.reset();
    if (soxr_ != nullptr) soxr_delete(soxr_);
    soxr_ = nullptr;
    deviceRate_ = kEngineRate;
    delay_ = 0;
}

void RateConverter::convert(float* out, int frames, Source& source) noexcept {
    if (fixed_)
        convertPaced(*fixed_, out, frames, source);
    else if (variable_)
        convertPaced(*variable_, out, frames, source);
    else if (soxr_ != nullptr)
        convertOnDemand(out, frames, source);
    else
        std::fill(out, out + 2 * frames, 0.0f);
}

template <class Filter>
void RateConverter::convertPaced(Filter& filter, float* out, int frames, Source& source) noexcept {
    // The engine frames due by the end of this period, exactly.
    delivered_ += frames;
    const long long due = delivered_ * kEngineRate / deviceRate_;
    int done = 0;
    while (done < frames || pulled_ < due) {
        // input_ keeps what the filter did not take last time in front (a frame or two:
        // the filter reads input only when an output frame needs it).
        const int n = static_cast<int>(
            std::min<long long>({due - pulled_, kChunkFrames, kInputFrames - inputFrames_}));
        if (n > 0) {
            source.pull(input_.data() + 2 * inputFrames_, n);
            pulled_ += n;
            inputFrames_ += n;
        }
        filter.inp_count = static_cast<unsigned>(inputFrames_);
        filter.inp_data = input_.data();
        filter.out_count = static_cast<unsigned>(frames - done);
        filter.out_data = out + 2 * done;
        filter.process();
        done = frames - static_cast<int>(filter.out_count);
        const int taken = inputFrames_ - static_cast<int>(filter.inp_count);
        std::copy(input_.begin() + 2 * taken, input_.begin() + 2 * inputFrames_, input_.begin());
        inputFrames_ -= taken;
        if (done < frames && pulled_ == due) {
            // Nothing more is due, yet the period is not full: the lead makes this
            // impossible, but should it happen the rest is silence, not a stall.
            starved_ += frames - done;
            std::fill(out + 2 * done, out + 2 * frames, 0.0f);
            return;
        }
        // The period is full and what is still due does not fit beside what the filter
        // left: the room kept beyond a chunk makes this impossible too.
        if (done == frames && n == 0) return;
    }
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

void RateConverter::push(const float* in, int frames, std::vector<float>& out) {
    if (soxr_ == nullptr) return;
    // Room for what the input makes and a little of what the filter held back.
    constexpr std::size_t kRoom = 4096;
    std::size_t left = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    pulled_ += static_cast<long long>(left);
    // A null input would tell the filter that the stream has ended.
    if (in == nullptr) in = input_.data();
    for (;;) {
        const std::size_t at = out.size();
        out.resize(at + 2 * kRoom);
        std::size_t used = 0;
        std::size_t made = 0;
        soxr_process(soxr_, in, left, &used, out.data() + at, kRoom, &made);
        out.resize(at + 2 * made);
        delivered_ += static_cast<long long>(made);
        in += 2 * used;
        left -= used;
        // Done when everything was taken and the filter gave less than it had room for.
        if (left == 0 && made < kRoom) return;
        if (used == 0 && made == 0) return;  // neither: nothing more will come of this call
    }
}

void RateConverter::end(std::vector<float>& out) {
    if (soxr_ == nullptr) return;
    constexpr std::size_t kRoom = 4096;
    for (;;) {
        const std::size_t at = out.size();
        out.resize(at + 2 * kRoom);
        std::size_t used = 0;
        std::size_t made = 0;
        // No input: the stream has ended, and the filter gives its tail.
        soxr_process(soxr_, nullptr, 0, &used, out.data() + at, kRoom, &made);
        out.resize(at + 2 * made);
        delivered_ += static_cast<long long>(made);
        if (made == 0) return;
    }
}

}  // namespace ww
