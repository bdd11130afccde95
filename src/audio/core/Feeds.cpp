#include "audio/core/Feeds.h"

#include <algorithm>

#include "audio/core/wav.h"

namespace ww {

void ScopeFeed::feed(const std::int16_t* block, int values) noexcept {
    const int start = fill_.load(std::memory_order_acquire);
    if (start >= kScopePoints) return;
    // divider_ counts the frames since the last stored one; the fourth is stored. Jump
    // from one stored frame to the next instead of counting every frame.
    const int frames = values / 2;
    int fill = start;
    int frame = 3 - divider_;
    for (; frame < frames && fill < kScopePoints; frame += 4, ++fill) {
        std::atomic_ref<std::int16_t>(left_[static_cast<std::size_t>(fill)])
            .store(block[2 * frame], std::memory_order_relaxed);
        std::atomic_ref<std::int16_t>(right_[static_cast<std::size_t>(fill)])
            .store(block[2 * frame + 1], std::memory_order_relaxed);
    }
    // A full snapshot stops counting at its last point; otherwise every frame counted.
    divider_ = fill == kScopePoints ? 0 : (divider_ + frames) % 4;
    // If the window rearmed meanwhile, its 0 wins: the next block starts the new snapshot.
    int expected = start;
    fill_.compare_exchange_strong(expected, fill, std::memory_order_release, std::memory_order_relaxed);
}

LevelPeaks levelPeaks(const std::int16_t* block, int values) noexcept {
    // The largest and smallest value of each channel, kept in 16 bits so the loop runs in
    // vector registers; negated in int, so that -(-32768) is 32768.
    std::int16_t maxLeft = 0, minLeft = 0, maxRight = 0, minRight = 0;
    for (int i = 0; i + 1 < values; i += 2) {
        maxLeft = std::max(maxLeft, block[i]);
        minLeft = std::min(minLeft, block[i]);
        maxRight = std::max(maxRight, block[i + 1]);
        minRight = std::min(minRight, block[i + 1]);
    }
    return {std::max<int>(maxLeft, -minLeft), std::max<int>(maxRight, -minRight)};
}

void LevelMailbox::levelMessage(LevelPeaks peaks) noexcept {
    const std::uint64_t word = static_cast<std::uint64_t>(peaks.left) |
                               (static_cast<std::uint64_t>(peaks.right) << 16) | (std::uint64_t{1} << 32);
    latest_.store(word, std::memory_order_release);
    count_.fetch_add(1, std::memory_order_release);
}

std::optional<LevelPeaks> LevelMailbox::take() noexcept {
    const std::uint64_t word = latest_.exchange(0, std::memory_order_acq_rel);
    if ((word >> 32) == 0) return std::nullopt;
    return LevelPeaks{static_cast<int>(word & 0xffff), static_cast<int>((word >> 16) & 0xffff)};
}

double EngineLoadMeter::update(EngineWork now) noexcept {
    if (!started_) {
        started_ = true;
        last_ = now;
        return load_;
    }
    if (now.frames <= last_.frames) return load_;
    const double playedNs = static_cast<double>(now.frames - last_.frames) * 1e9 / kSampleRate;
    const double percent = 100.0 * static_cast<double>(now.nanoseconds - last_.nanoseconds) / playedNs;
    last_ = now;
    load_ = measured_ ? load_ + kWeight * (percent - load_) : percent;
    measured_ = true;
    return load_;
}

}  // namespace ww
