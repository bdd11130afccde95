// The engine's walk over the slots: the frame clamp, where the one-frame delays fall,
// free slots, and the noise generator across resetModules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/oscillators.h"
#include "rig.h"

namespace ww {
namespace {

using test::Rig;
using test::StereoFrame;

TEST(Walk, EachChannelIsClampedPerFrame) {
    Rig r;
    const int src = r.source();
    for (int i = 0; i < 2; ++i) {
        const int out = r.add(kTypeOut);
        for (int k : {0, 1}) r.connect(out, k, src, 0);  // +32767 each to the left
        for (int k : {6, 7}) r.connect(out, k, src, 1);  // -32768 each to the right
    }
    r.drive(src, 0, 32767);
    r.drive(src, 1, -32768);
    EXPECT_EQ(r.step(), (StereoFrame{32767, -32768}));  // sums 65534 and -65536
}

// A MOS saw at pitch 22000 (67, 201, 335, 470) into both sides of an OUT.
std::vector<StereoFrame> sawThroughOut(bool oscFirst) {
    Rig r;
    int mos = 0;
    if (oscFirst) mos = r.add(kTypeMos);
    const int out = r.add(kTypeOut);
    if (!oscFirst) mos = r.add(kTypeMos);
    r.set(mos, 0, 22000);
    r.connect(out, 0, mos, mos::kSaw);
    r.connect(out, 6, mos, mos::kSaw);
    return r.run(4);
}

TEST(Walk, ASourceInAHigherSlotIsHeardOneFrameLate) {
    EXPECT_EQ(sawThroughOut(true),
              (std::vector<StereoFrame>{{33, 33}, {100, 100}, {167, 167}, {235, 235}}));
    // The same two modules with their slots swapped: the delay moves onto the cable.
    EXPECT_EQ(sawThroughOut(false),
              (std::vector<StereoFrame>{{0, 0}, {33, 33}, {100, 100}, {167, 167}}));
}

TEST(Walk, FreeSlotsBetweenUsedOnesAreSkipped) {
    Rig r;
    const int mos = r.add(kTypeMos);
    const int rnd = r.add(kTypeRnd);
    const int out = r.add(kTypeOut);
    r.set(mos, 0, 22000);
    r.connect(out, 0, mos, mos::kSaw);
    r.table().deleteModule(rnd);
    ASSERT_EQ(loadKind(r[rnd]), kKindFree);
    // The walk goes past the free slot to the OUT above it, and the freed noise source
    // draws nothing.
    EXPECT_EQ(r.run(3), (std::vector<StereoFrame>{{33, 0}, {100, 0}, {167, 0}}));
    EXPECT_EQ(r.synth.noise().counter, 0u);
}

TEST(Walk, NoiseSequenceContinuesAcrossResetModules) {
    Rig r;
    const int rnd = r.add(kTypeRnd);
    r.set(rnd, 0, 32767);
    r.set(rnd, 2, 32767);
    r.run(4);  // draws 0, 0, 0, 4309
    EXPECT_EQ(r[rnd].state[0], 4308);
    r.table().resetModules();
    EXPECT_EQ(r[rnd].state[0], 0);
    EXPECT_EQ(r[rnd].outputs[0], 0);
    r.step();  // the fifth value, 16138, into a cleared filter: 16137, output 16136
    EXPECT_EQ(r[rnd].state[0], 16137);
    EXPECT_EQ(r[rnd].outputs[0], 16136);
    EXPECT_EQ(r.synth.noise().counter, 5u);
}

}  // namespace
}  // namespace ww
