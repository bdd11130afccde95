#include "audio/core/Feeds.h"

#include <algorithm>
#include <cstdlib>

namespace ww {

void ScopeFeed::feed(const std::int16_t* block, int values) noexcept {
    const int start = fill_.load(std::memory_order_acquire);
    int fill = start;
    for (int i = 0; i + 1 < values && fill < kScopePoints; i += 2) {
        if (++divider_ > 3) {
            divider_ = 0;
            std::atomic_ref<std::int16_t>(left_[static_cast<std::size_t>(fill)])
                .store(block[i], std::memory_order_relaxed);
            std::atomic_ref<std::int16_t>(right_[static_cast<std::size_t>(fill)])
                .store(block[i + 1], std::memory_order_relaxed);
            ++fill;
        }
    }
    // If the window rearmed meanwhile, its 0 wins: the next block starts the new snapshot.
    int expected = start;
    fill_.compare_exchange_strong(expected, fill, std::memory_order_release, std::memory_order_relaxed);
}

LevelPeaks levelPeaks(const std::int16_t* block, int values) noexcept {
    int left = 0;
    int right = 0;
    for (int i = 0; i + 1 < values; i += 2) {
        // In int, not int16_t: -(-32768) must give 32768.
        left = std::max(left, std::abs(static_cast<int>(block[i])));
        right = std::max(right, std::abs(static_cast<int>(block[i + 1])));
    }
    return {left, right};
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

}  // namespace ww
