#include "audio/core/Feeds.h"

#include <gtest/gtest.h>

#include <vector>

namespace ww {
namespace {

// A block whose frame f is (f, -f), so every stored point names its frame.
std::vector<std::int16_t> countingBlock(int firstFrame, int frames) {
    std::vector<std::int16_t> b;
    for (int f = firstFrame; f < firstFrame + frames; ++f) {
        b.push_back(static_cast<std::int16_t>(f));
        b.push_back(static_cast<std::int16_t>(-f));
    }
    return b;
}

TEST(ScopeFeed, StoresEveryFourthFrameAcrossBlocksUntilFull) {
    ScopeFeed scope;
    // Blocks of 6 frames: the fourth-frame rhythm must carry over block boundaries.
    int frame = 0;
    while (frame < 5000) {
        const auto block = countingBlock(frame, 6);
        scope.feed(block.data(), static_cast<int>(block.size()));
        frame += 6;
    }
    ASSERT_EQ(scope.fill(), kScopePoints);
    for (int i : {0, 1, 2, 511, 1023}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scope.left(i), 4 * i + 3);
        EXPECT_EQ(scope.right(i), -(4 * i + 3));
    }

    // Full: further blocks change nothing until the window rearms; then the next point
    // is again the fourth frame after the last stored one.
    auto more = countingBlock(9000, 64);
    scope.feed(more.data(), static_cast<int>(more.size()));
    EXPECT_EQ(scope.left(1023), 4095);
    scope.rearm();
    scope.feed(more.data(), static_cast<int>(more.size()));
    EXPECT_EQ(scope.fill(), 16);
    EXPECT_EQ(scope.left(0), 9003);
}

TEST(LevelFeed, PeaksAreAbsoluteValuesWithFullScale32768) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> block;
        LevelPeaks peaks;
    };
    const Case cases[] = {
        {"silence", {0, 0, 0, 0}, {0, 0}},
        {"-32768 is 32768", {-32768, 5, 100, 32767}, {32768, 32767}},
        {"the larger magnitude wins", {-7, 3, 6, -4}, {7, 4}},
        {"channels apart", {0, -1, 0, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelPeaks(c.block.data(), static_cast<int>(c.block.size())), c.peaks);
    }
}

TEST(LevelMailbox, KeepsTheLatestPeaksUntilTaken) {
    LevelMailbox box;
    EXPECT_FALSE(box.take().has_value());
    box.levelMessage({32768, 12});
    box.levelMessage({0, 0});
    EXPECT_EQ(box.count(), 2u);
    EXPECT_EQ(box.take(), (LevelPeaks{0, 0}));
    EXPECT_FALSE(box.take().has_value());
    box.levelMessage({32768, 32768});
    EXPECT_EQ(box.take(), (LevelPeaks{32768, 32768}));
}

}  // namespace
}  // namespace ww
