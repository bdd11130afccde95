// The steps the audio thread publishes after each block, against the engine's own state
// at the block's end; and the engine load the playback control shows.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "audio/core/Feeds.h"
#include "audio/core/StepMailbox.h"
#include "engine/Synth.h"

namespace ww {
namespace {

// An oscillator clocks a binary counter, which addresses a DRM4 and a BINSEQ (S0.. from
// its outputs ":2", ":4", ...: the count's low bits), and SEQ and SQ8 count the same
// clock. A DRM8 in the last slot reads the counter's outputs of the same frame too.
class StepsTest : public ::testing::Test {
protected:
    StepsTest() {
        ModuleTable& t = synth.modules();
        osc = t.allocateModule(kTypeOsc);
        setControl(t[osc], 0, 26000);  // a few hundred edges a second
        bin = t.allocateModule(kTypeBin);
        t.toggleConnection(bin, 0, osc, 0, 0);
        drm4 = t.allocateModule(kTypeDrm4);
        binseq = t.allocateModule(kTypeBinSeq);
        seq = t.allocateModule(kTypeSeq);
        sq8 = t.allocateModule(kTypeSq8);
        drm8 = t.allocateModule(kTypeDrm8);
        for (int b = 0; b < 4; ++b) {
            t.toggleConnection(drm4, b, bin, b, 0);
            t.toggleConnection(drm8, b, bin, b, 0);
            if (b < 3) t.toggleConnection(binseq, b, bin, b, 0);
        }
        t.toggleConnection(seq, 0, osc, 0, 0);
        t.toggleConnection(sq8, 0, osc, 0, 0);
        // A negative step ends SQ8's sequence after step 5.
        for (int k = 0; k < 16; ++k) setControl(t[sq8], k, k == 10 ? -1 : 100 * k);
    }
    std::int32_t st0(int slot) { return synth.modules()[slot].state[0]; }

    Synth synth;
    StepMailbox steps;
    int osc = 0, bin = 0, drm4 = 0, binseq = 0, seq = 0, sq8 = 0, drm8 = 0;
};

TEST_F(StepsTest, PublishedStepsAreTheEngineStateAtEachBlockEnd) {
    for (int slot : {osc, bin, drm4, seq})
        EXPECT_EQ(steps.step(slot), StepMailbox::kNone) << "nothing computed yet";
    std::set<int> seqSeen, drumSeen, sq8Seen;
    std::vector<int> seqByBlock, drumByBlock;
    std::vector<std::int16_t> block(16384);
    const int lengths[] = {256, 2, 1000, 16384, 512, 6};
    for (int i = 0; i < 120; ++i) {
        const int n = lengths[i % std::size(lengths)];
        synth.renderBlock(block.data(), n);
        const auto before = steps.count();
        steps.publish(synth.modules());
        SCOPED_TRACE("block " + std::to_string(i) + " of " + std::to_string(n) + " values");
        ASSERT_EQ(steps.count(), before + 1);
        const std::int32_t count = st0(bin);
        EXPECT_EQ(steps.step(seq), st0(seq));
        EXPECT_EQ(steps.step(sq8), st0(sq8));
        EXPECT_EQ(steps.step(drm4), count & 15);
        EXPECT_EQ(steps.step(drm8), count & 15);
        EXPECT_EQ(steps.step(binseq), count & 7);
        EXPECT_EQ(steps.patternStep(), count & 15) << "the first drum module's";
        EXPECT_EQ(steps.step(osc), StepMailbox::kNone);
        EXPECT_EQ(steps.step(bin), StepMailbox::kNone);
        seqByBlock.push_back(st0(seq));
        drumByBlock.push_back(count & 15);
        seqSeen.insert(steps.step(seq));
        sq8Seen.insert(steps.step(sq8));
        drumSeen.insert(steps.step(drm4));
    }
    EXPECT_GT(seqSeen.size(), 8u) << "the sequence moved";

    // The last eight blocks are kept under their numbers, older ones are gone.
    StepMailbox::Steps kept{};
    int pattern = 0;
    ASSERT_EQ(steps.count(), 120u);
    for (std::uint64_t b = 112; b < 120; ++b) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(steps.read(b, kept, pattern));
        EXPECT_EQ(kept[static_cast<std::size_t>(seq)], seqByBlock[b]);
        EXPECT_EQ(kept[static_cast<std::size_t>(drm4)], drumByBlock[b]);
        EXPECT_EQ(pattern, drumByBlock[b]);
        EXPECT_EQ(kept[static_cast<std::size_t>(osc)], StepMailbox::kNone);
    }
    EXPECT_FALSE(steps.read(111, kept, pattern));
    EXPECT_FALSE(steps.read(120, kept, pattern)) << "not written yet";
    EXPECT_GT(drumSeen.size(), 8u);
    EXPECT_EQ(*sq8Seen.rbegin(), 4) << "SQ8 never reaches its negative step";
}

TEST_F(StepsTest, TheListFollowsTheTableAndClearShowsNothing) {
    std::vector<std::int16_t> block(512);
    synth.renderBlock(block.data(), 512);
    steps.publish(synth.modules());
    ASSERT_NE(steps.step(drm4), StepMailbox::kNone);

    // The first drum module goes: DRM8 gives the pattern step now, DRM4's slot nothing.
    synth.modules().deleteModule(drm4);
    synth.renderBlock(block.data(), 512);
    steps.publish(synth.modules());
    EXPECT_EQ(steps.step(drm4), StepMailbox::kNone);
    EXPECT_EQ(steps.patternStep(), st0(bin) & 15);
    EXPECT_EQ(steps.step(drm8), st0(bin) & 15);

    // An OSC takes the freed slot: it has no step.
    ASSERT_EQ(synth.modules().allocateModule(kTypeOsc), drm4);
    synth.renderBlock(block.data(), 512);
    steps.publish(synth.modules());
    EXPECT_EQ(steps.step(drm4), StepMailbox::kNone);

    // A silent block keeps the steps.
    const int held = steps.step(seq);
    steps.hold(steps.count());
    EXPECT_EQ(steps.step(seq), held);

    const auto before = steps.count();
    steps.clear();
    EXPECT_EQ(steps.count(), before + 1);
    for (int slot : {binseq, seq, sq8, drm8})
        EXPECT_EQ(steps.step(slot), StepMailbox::kNone) << "slot " << slot;
    EXPECT_EQ(steps.patternStep(), StepMailbox::kNone);

    // Without any drum module there is no pattern step.
    synth.modules().deleteModule(drm8);
    synth.renderBlock(block.data(), 512);
    steps.publish(synth.modules());
    EXPECT_EQ(steps.patternStep(), StepMailbox::kNone);
    EXPECT_EQ(steps.step(seq), st0(seq));
}

// 4410 frames play 100 ms.
TEST(EngineLoadMeter, TimeOverPlayedTimeSmoothed) {
    EngineLoadMeter meter;
    struct Look {
        std::int64_t ns;
        std::uint64_t frames;
        double load;
    };
    const Look looks[] = {
        {5'000'000, 1000, 0.0},            // the first look only starts the count
        {15'000'000, 1000 + 4410, 10.0},   // 10 ms of 100 ms
        {20'000'000, 1000 + 8820, 7.5},    // 5 %, weighed half against 10 %
        {20'000'000, 1000 + 8820, 7.5},    // nothing refilled: unchanged
        {20'000'000, 1000 + 13230, 3.75},  // an idle stretch, 0 %
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.frames);
        EXPECT_NEAR(meter.update({l.ns, l.frames}), l.load, 1e-9);
        EXPECT_NEAR(meter.load(), l.load, 1e-9);
    }
}

}  // namespace
}  // namespace ww
