#include "audio/rate/RecordingConverter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ww {

std::unique_ptr<CaptureConversion> RecordingConverter::make(int rate) {
    if (!RateConverter::isSupportedRate(rate) || rate == RateConverter::kEngineRate) return nullptr;
    std::unique_ptr<RecordingConverter> converter(new RecordingConverter);
    std::string error;
    if (!converter->converter_.open(rate, error, RateConverter::Use::kOffline)) return nullptr;
    return converter;
}

long long RecordingConverter::framesFor(long long engineFrames) const {
    return std::llround(static_cast<double>(engineFrames) * rate() / RateConverter::kEngineRate);
}

void RecordingConverter::convert(const std::int16_t* values, std::size_t count, std::vector<std::int16_t>& out) {
    const std::size_t frames = count / 2;
    in_.resize(2 * frames);
    for (std::size_t i = 0; i < 2 * frames; ++i) in_[i] = static_cast<float>(values[i]) / 32768.0f;
    engineFrames_ += static_cast<long long>(frames);
    converter_.push(in_.data(), static_cast<int>(frames), made_);
    append(out);
}

void RecordingConverter::finish(std::vector<std::int16_t>& out) {
    converter_.end(made_);
    append(out);
    // The filter's tail need not end on the very frame the length gives: what is
    // missing is silence.
    const long long missing = framesFor(engineFrames_) - written_;
    if (missing > 0) {
        out.insert(out.end(), static_cast<std::size_t>(2 * missing), std::int16_t{0});
        written_ += missing;
    }
}

// Moves what the filter gave into `out` as 16-bit values, never beyond the length of the
// frames taken so far (the filter's look-ahead keeps it well short of that until the end;
// a surplus waits for more input).
void RecordingConverter::append(std::vector<std::int16_t>& out) {
    const long long room = std::max(0LL, framesFor(engineFrames_) - written_);
    const long long frames = std::min(room, static_cast<long long>(made_.size() / 2));
    for (long long i = 0; i < 2 * frames; ++i)
        out.push_back(static_cast<std::int16_t>(
            std::clamp(std::lround(made_[static_cast<std::size_t>(i)] * 32768.0f), -32768L, 32767L)));
    written_ += frames;
    made_.erase(made_.begin(), made_.begin() + static_cast<std::ptrdiff_t>(2 * frames));
}

}  // namespace ww
