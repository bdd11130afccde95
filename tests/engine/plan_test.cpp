// What the walk plan builds: batches where the patch allows them, the order it keeps, and
// a rebuild after the table changes. (That its frames equal the plain walk's is checked in
// plan_exactness_test.cpp.)
#include "engine/plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/voices.h"
#include "rig.h"

namespace ww {
namespace {

using test::Rig;


TEST(WalkPlan, VoicesRunAsFourBatchesFedColumnByColumn) {
    Synth synth;
    bench::buildVoices(synth, 64);
    WalkPlan plan;
    plan.build(synth.modules());
    ASSERT_EQ(plan.batchCount(), 4);
    const std::vector<std::int32_t> kinds = {plan.batch(0).kind->kind, plan.batch(1).kind->kind,
                                             plan.batch(2).kind->kind, plan.batch(3).kind->kind};
    // Saw OSCs, then ECF, ECA, and the eight MX8s.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{kKindOscBase + 2, kTypeEcf, kTypeEca, kTypeMx8}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plan.batch(i).count, 64);
    EXPECT_EQ(plan.batch(3).count, 8);
    using From = LaneInput::From;
    // Each ECF reads its own voice's OSC and the one clock; each ECA its own ECF; each
    // mixer eight ECAs, lane by lane from the ECAs' column.
    EXPECT_EQ(plan.batch(1).inputs[0].from, From::column);
    EXPECT_EQ(plan.batch(1).inputs[7].from, From::broadcast);
    EXPECT_EQ(plan.batch(2).inputs[0].from, From::column);
    ASSERT_EQ(plan.batch(3).inputs[1].from, From::gather);
    EXPECT_EQ(plan.batch(3).inputs[1].lanes[2], plan.batch(2).word(17, 0));  // mixer 2, input 1: ECA 17
    // Only the mixers' outputs are read by modules outside the batches (the OUTs).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plan.batch(i).writeBack, 0u);
    EXPECT_EQ(plan.batch(3).writeBack, 1u);
}

TEST(WalkPlan, ACableBetweenTwoModulesOfAKindKeepsThemApart) {
    Rig r;
    std::vector<int> ecfs;
    for (int i = 0; i < 6; ++i) ecfs.push_back(r.add(kTypeEcf));
    r.connect(ecfs[3], 0, ecfs[1]);  // the fourth ECF hears the second one in the same frame
    WalkPlan plan;
    plan.build(r.table());
    ASSERT_EQ(plan.batchCount(), 1);
    EXPECT_EQ(plan.batch(0).count, 5);
    EXPECT_EQ(plan.stepCount(), 2);
}

TEST(WalkPlan, IsRebuiltAfterACableOrAWaveformChanges) {
    Rig r;
    std::vector<int> oscs;
    for (int i = 0; i < 6; ++i) oscs.push_back(r.add(kTypeOsc));
    const int out = r.add(kTypeOut);
    WalkPlan plan;
    plan.build(r.table());
    EXPECT_FALSE(plan.stale(r.table()));
    r.connect(out, 0, oscs[0]);
    EXPECT_TRUE(plan.stale(r.table()));
    plan.build(r.table());
    EXPECT_FALSE(plan.stale(r.table()));
    setKind(r[oscs[2]], 84);  // saw to sine, without the table's operations
    EXPECT_TRUE(plan.stale(r.table()));
    plan.build(r.table());
    EXPECT_EQ(plan.batchCount(), 1);  // five saws; the sine runs on its own
    EXPECT_EQ(plan.batch(0).count, 5);
}

TEST(WalkPlan, NoiseDrawsKeepTheirSlotOrder) {
    // Two RND modules and an OSC noise between them draw from the one sequence; no cable
    // ties them, yet the plan must not let the later slot draw first.
    Rig a, b;
    for (Rig* r : {&a, &b}) {
        const int first = r->add(kTypeRnd);
        const int osc = r->add(kTypeOsc);
        const int second = r->add(kTypeRnd);
        setKind((*r)[osc], 89);
        for (int s : {first, second}) r->set(s, 2, 32767);
        r->set(osc, 0, 32767);
    }
    std::vector<std::int16_t> block(400);
    a.synth.renderBlock(block.data(), 400);
    b.synth.renderBlockPlain(block.data(), 400);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(a[s].outputs[0], b[s].outputs[0]) << "slot " << s;
    EXPECT_EQ(a.synth.noise().counter, b.synth.noise().counter);
}

// Every waveform, modulated pitch, sync and ECA times from outside: the kernels built for
// any processor (those the plan picks here when it may not use AVX2) against the plain walk.
TEST(WalkPlan, BaselineKernelsMatchThePlainWalk) {
    Rig plain, planned;
    for (Rig* r : {&plain, &planned}) {
        const int clock = r->add(kTypeOsc);
        setKind((*r)[clock], 88);
        r->set(clock, 0, 9000);
        for (std::int32_t wave : {84, 85, 86, 88}) {
            for (int v = 0; v < 9; ++v) {
                const int osc = r->add(kTypeOsc);
                const int ecf = r->add(kTypeEcf);
                const int eca = r->add(kTypeEca);
                setKind((*r)[osc], wave);
                r->set(osc, 0, 12000 + 1500 * v);
                r->set(osc, 2, -9000 + 2000 * v);
                if (v % 3 == 0) r->connect(osc, 0, clock);  // pitch from the clock
                if (v % 4 == 1) r->connect(osc, 6, clock);  // sync
                r->connect(ecf, 0, osc);
                r->connect(ecf, 7, clock);
                r->connect(eca, 0, ecf);
                r->connect(eca, 7, clock);
                if (v % 2 == 0) r->connect(eca, 4, osc);  // attack time moved by the oscillator
                for (int k = 0; k < 10; ++k) r->set(ecf, k, 3000 * k - 5000 + 700 * v);
                for (int k = 0; k < 8; ++k) r->set(eca, k, 4000 * k - 2000 + 500 * v);
            }
        }
        const int out = r->add(kTypeOut);
        r->connect(out, 0, r->table().findFreeSlot() - 1);
    }
    WalkPlan plan(false);
    plan.build(planned.table());
    ASSERT_GE(plan.batchCount(), 6);
    EngineContext c{planned.synth.tables(), planned.synth.noise(), planned.table().auxSends()};
    std::vector<std::int16_t> block(2);
    for (int b = 0; b < 40; ++b) {
        plan.beginBlock(planned.synth.tables());
        for (int f = 0; f < 100; ++f) plan.runFrame(c);
        plan.endBlock();
        for (int f = 0; f < 100; ++f) plain.synth.renderBlockPlain(block.data(), 2);
        for (int s = 1; s < kNumSlots && loadKind(plain[s]) != kKindEnd; ++s) {
            ASSERT_EQ(planned[s].outputs, plain[s].outputs) << "block " << b << " slot " << s;
            ASSERT_EQ(planned[s].state, plain[s].state) << "block " << b << " slot " << s;
        }
    }
}

}  // namespace
}  // namespace ww
