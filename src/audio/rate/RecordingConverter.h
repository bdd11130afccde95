// A recording written at a sound device's own rate: the frames the engine made at 44100,
// converted as an offline render converts them (libsoxr at its high quality), so that a
// take holds what `render --rate` gives for the same frames.
#pragma once

#include <memory>

#include "audio/core/Capture.h"
#include "audio/rate/RateConverter.h"

namespace ww {

class RecordingConverter final : public CaptureConversion {
public:
    // nullptr when `rate` takes no conversion (44100, or out of range) or the filter
    // cannot be made.
    static std::unique_ptr<CaptureConversion> make(int rate);

    int rate() const override { return converter_.deviceRate(); }
    void convert(const std::int16_t* values, std::size_t count, std::vector<std::int16_t>& out) override;
    void finish(std::vector<std::int16_t>& out) override;

private:
    RecordingConverter() = default;
    // The frames the recording has at the file's rate once `engineFrames` are in.
    long long framesFor(long long engineFrames) const;
    void append(std::vector<std::int16_t>& out);

    RateConverter converter_;
    std::vector<float> in_;
    std::vector<float> made_;
    long long engineFrames_ = 0;
    long long written_ = 0;
};

}  // namespace ww
