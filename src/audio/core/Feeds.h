// What the audio thread hands to the output scope and the level meter after each block.
// Both hand-overs are lock-free: the audio thread never waits for the user interface.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace ww {

inline constexpr int kScopePoints = 1024;

// The scope's snapshot: the left and right values of every fourth frame, 1024 points
// (4096 frames, about 93 ms). The audio thread adds points only while fill() is below
// 1024; the scope window reads the points once fill() is 1024 and then calls rearm().
// A window that draws a half-filled snapshot (an uncovered window) may see points of two
// blocks; that is harmless.
class ScopeFeed {
public:
    // Audio thread: the block's frames in order, every fourth one stored until full.
    void feed(const std::int16_t* block, int values) noexcept;

    // Any thread.
    int fill() const noexcept { return fill_.load(std::memory_order_acquire); }
    std::int16_t left(int i) const noexcept { return load(left_, i); }
    std::int16_t right(int i) const noexcept { return load(right_, i); }
    // UI thread: the next snapshot starts (scopeFill = 0).
    void rearm() noexcept { fill_.store(0, std::memory_order_release); }

private:
    using Points = std::array<std::int16_t, kScopePoints>;
    static std::int16_t load(const Points& points, int i) noexcept {
        return std::atomic_ref<std::int16_t>(const_cast<std::int16_t&>(points[static_cast<std::size_t>(i)]))
            .load(std::memory_order_relaxed);
    }

    Points left_{};
    Points right_{};
    std::atomic<int> fill_{0};
    int divider_ = 0;  // audio thread only: counts 1..4, the fourth frame is stored
};

// The peak absolute values of a block, 0..32768 per channel.
struct LevelPeaks {
    int left = 0;
    int right = 0;
    bool operator==(const LevelPeaks&) const = default;
};

// |-32768| counts as 32768, the full scale of the meter.
LevelPeaks levelPeaks(const std::int16_t* block, int values) noexcept;

// Receives the peaks of every block fed to the meter (the level message).
class LevelListener {
public:
    virtual ~LevelListener() = default;
    // Audio thread. The message is posted, never sent: return at once, without locking,
    // allocating or doing I/O (store the values and let the UI's timer pick them up).
    virtual void levelMessage(LevelPeaks peaks) noexcept = 0;
};

// A LevelListener that keeps the latest peaks for the UI thread to collect.
class LevelMailbox final : public LevelListener {
public:
    void levelMessage(LevelPeaks peaks) noexcept override;
    // UI thread: the peaks of the latest message if one came since the last call.
    std::optional<LevelPeaks> take() noexcept;
    // Any thread: the number of messages so far.
    std::uint64_t count() const noexcept { return count_.load(std::memory_order_acquire); }

private:
    // left | right << 16 | 1 << 32 while not yet taken: one word, so a reader never
    // sees the left peak of one block with the right of another.
    std::atomic<std::uint64_t> latest_{0};
    std::atomic<std::uint64_t> count_{0};
};

// The engine's work on the audio thread: time spent on blocks and the frames they hold,
// totals that only grow.
struct EngineWork {
    std::int64_t nanoseconds = 0;
    std::uint64_t frames = 0;
};

// The engine's load as the playback control shows it: the time the blocks took over the
// time they play (at 44100 frames a second), in per cent, smoothed. Fed with the totals
// now and then (UI thread); each look measures the stretch since the previous one.
class EngineLoadMeter {
public:
    // The load with the stretch since the last look; the first look only starts the count
    // (0). A stretch without frames (nothing refilled) changes nothing.
    double update(EngineWork now) noexcept;
    double load() const noexcept { return load_; }

    // Each look weighs this much against what came before.
    static constexpr double kWeight = 0.5;

private:
    EngineWork last_;
    bool started_ = false;
    bool measured_ = false;
    double load_ = 0;
};

}  // namespace ww
