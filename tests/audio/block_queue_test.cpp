#include "audio/core/BlockQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace ww {
namespace {

struct CountingClient final : DeviceClient {
    int done = 0;
    int calls = 0;
    void buffersDone(int count) noexcept override {
        done += count;
        ++calls;
    }
};

std::vector<std::int16_t> pullValues(BlockQueue& q, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 999);
    q.pull(out.data(), frames);
    return out;
}

// Periods of the device cut across blocks: a block is reported only when its last
// frame has been played, and a dry queue gives silence and one underrun per period.
TEST(BlockQueue, PeriodsSpanBlocksAndNoticesFollowTheLastFrame) {
    CountingClient client;
    BlockQueue q;
    q.restart(&client);
    const std::int16_t a[6] = {1, 2, 3, 4, 5, 6};
    const std::int16_t b[4] = {7, 8, 9, 10};
    ASSERT_TRUE(q.push(a, 6));
    ASSERT_TRUE(q.push(b, 4));

    EXPECT_EQ(pullValues(q, 2), (std::vector<std::int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(client.done, 0);
    EXPECT_EQ(pullValues(q, 2), (std::vector<std::int16_t>{5, 6, 7, 8}));
    EXPECT_EQ(client.done, 1);
    EXPECT_EQ(q.underruns(), 0u);
    EXPECT_EQ(pullValues(q, 2), (std::vector<std::int16_t>{9, 10, 0, 0}));
    EXPECT_EQ(client.done, 2);
    EXPECT_EQ(q.underruns(), 1u);
    EXPECT_TRUE(q.empty());
    // The stream frame the next period starts with counts the blocks' frames, not the
    // silence put in for the missing one (JACK MIDI is stamped with it).
    EXPECT_EQ(q.framesPlayed(), 5u);
    pullValues(q, 3);
    EXPECT_EQ(q.framesPlayed(), 5u);
    q.restart(&client);
    EXPECT_EQ(q.framesPlayed(), 0u);
}

// The blocks one period finishes come back in one call, so the audio thread wakes once
// for them.
TEST(BlockQueue, APeriodReportsItsFinishedBlocksInOneCall) {
    CountingClient client;
    BlockQueue q;
    q.restart(&client);
    const std::int16_t a[4] = {1, 2, 3, 4};
    const std::int16_t b[4] = {5, 6, 7, 8};
    const std::int16_t c[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(q.push(a, 4));
    ASSERT_TRUE(q.push(b, 4));
    ASSERT_TRUE(q.push(c, 8));
    EXPECT_EQ(pullValues(q, 5), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(client.done, 2);
    EXPECT_EQ(client.calls, 1);
}

TEST(BlockQueue, UnderrunsCountOnlyBetweenFirstBlockAndEndOfStream) {
    CountingClient client;
    BlockQueue q;
    q.restart(&client);
    EXPECT_EQ(pullValues(q, 4), std::vector<std::int16_t>(8, 0));
    EXPECT_EQ(q.underruns(), 0u) << "nothing was queued yet";

    const std::int16_t a[4] = {1, 1, 1, 1};
    q.push(a, 4);
    pullValues(q, 4);
    pullValues(q, 4);
    EXPECT_EQ(q.underruns(), 2u);

    q.endOfStream();
    pullValues(q, 4);
    EXPECT_EQ(q.underruns(), 2u) << "the stream has ended";

    q.restart(&client);
    EXPECT_EQ(q.underruns(), 0u);
}

TEST(BlockQueue, RefusesANinthBlock) {
    BlockQueue q;
    q.restart(nullptr);
    const std::int16_t a[2] = {0, 0};
    for (std::uint32_t i = 0; i < BlockQueue::kCapacity; ++i) ASSERT_TRUE(q.push(a, 2));
    EXPECT_FALSE(q.push(a, 2));
    std::int16_t out[2];
    q.pull(out, 1);
    EXPECT_TRUE(q.push(a, 2));
}

// Float devices (JACK) get value / 32768: exact, and invertible for every value.
TEST(BlockQueue, FloatSamplesAreExactFractionsOfFullScale) {
    BlockQueue q;
    q.restart(nullptr);
    const std::int16_t a[6] = {-32768, 32767, 1, -1, 0, 16384};
    q.push(a, 6);
    float out[6];
    q.pull(out, 3);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 32767.0f / 32768.0f);
    EXPECT_EQ(out[2], 1.0f / 32768.0f);
    EXPECT_EQ(out[3], -1.0f / 32768.0f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[5], 0.5f);
}

}  // namespace
}  // namespace ww
