// Mixers, outputs, console strips and aux buses. gainTable rows used: [1] = 1,
// [22000] = 1075, [28000] = 7219, [32767] = 32767.
#include "engine/mixers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/kinds.h"
#include "rig.h"

namespace ww {
namespace {

using test::Rig;
using test::StereoFrame;

// Extremes of int32, used to show that OUT sums and strip pan arithmetic wrap around instead of
// saturating.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Drives inputs 0..n-1 of `target` from outputs of hand-driven sources (eight each).
void driveInputs(Rig& r, int target, const std::vector<std::int32_t>& values) {
    // A hand-driven source gives eight outputs (k % 8), so a fresh source is taken at k = 0, 8,
    // ...; ten values use two sources, the second driving outputs 0 and 1.
    int src = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k % 8 == 0) src = r.source();
        r.connect(target, static_cast<int>(k), src, static_cast<int>(k % 8));
        r.drive(src, static_cast<int>(k % 8), values[k]);
    }
}

// Defaulted equality lets EXPECT_EQ compare both sides at once; PrintTo below makes gtest print a
// failing pair as {left, right}.
struct Sums {
    std::int32_t left, right;
    bool operator==(const Sums&) const = default;
};
void PrintTo(const Sums& s, std::ostream* os) { *os << "{" << s.left << ", " << s.right << "}"; }

// What one module adds to the frame's sums, before the frame's 16-bit clamp.
Sums contribution(Rig& r, int slot, void (*run)(Module&, EngineContext&)) {
    // A context of its own, built from the synth's tables, noise and the rig's aux sends, so that
    // only `run` adds to leftSum and rightSum; r.step is bypassed, so no other module and no frame
    // clamp take part.
    EngineContext c{r.synth.tables(), r.synth.noise(), r.table().auxSends()};
    run(r[slot], c);
    return {c.leftSum, c.rightSum};
}

// For every input k and every control j, only k is driven (8192) and only j is raised to 32767;
// the output is nonzero exactly when j is the level serving k, e.g. MX8 input 4 answers to control
// 1.
TEST(Mixer, EachInputAnswersOnlyToItsOwnLevel) {
    struct Case {
        int type;
        std::vector<int> levelOf;  // control serving input k
    };
    const Case cases[] = {
        {kTypeMx3, {0, 2, 4}},
        {kTypeMx4, {0, 2, 4, 6}},
        {kTypeMx8, {0, 2, 4, 6, 1, 3, 5, 7}},
    };
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < c.levelOf.size(); ++k) {
            for (int j = 0; j < kNumControls; ++j) {
                SCOPED_TRACE("type " + std::to_string(c.type) + " input " + std::to_string(k) + " control " +
                             std::to_string(j));
                // A new rig per combination, so no level raised for an earlier j is still set.
                Rig r;
                const int mix = r.addBare(c.type);
                std::vector<std::int32_t> in(c.levelOf.size(), 0);
                in[k] = 8192;
                driveInputs(r, mix, in);
                r.set(mix, j, 32767);
                r.step();
                EXPECT_EQ(r[mix].outputs[0], j == c.levelOf[k] ? 16383 : 0);  // (8192 * 32767) >> 14
            }
        }
    }
}

// Output is (in * gain) >> 14, where gain comes from gainTable; with in = 16384 the output equals
// the gain, e.g. level 28000 gives 16384 * 7219 >> 14 = 7219.
TEST(Mixer, ExponentialLevels) {
    struct Case {
        std::string name;
        std::int32_t level, in, out;
    };
    const Case cases[] = {
        {"32767 nearly doubles", 32767, 16384, 32767},
        {"28000 is -7.1 dB", 28000, 16384, 7219},
        {"22000", 22000, 16384, 1075},
        {"0 is off", 0, 16384, 0},
        {"below 0 is off", -1, 16384, 0},
        {"above 32767 acts as 32767", 40000, 16384, 32767},
        {">> 14 rounds toward minus infinity", 1, -1, -1},
        {"the product wraps", 32767, 100000, -62151},  // 100000 * 32767 - 2^32, >> 14
    };
    // The wrap row: 100000 * 32767 = 3276700000 overflows to -1018267296, and the arithmetic shift
    // floors it to -62151.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int mix = r.addBare(kTypeMx3);
        driveInputs(r, mix, {c.in});
        r.set(mix, 0, c.level);
        r.step();
        EXPECT_EQ(r[mix].outputs[0], c.out);
    }
}

TEST(Mixer, TermsAreShiftedOneByOneAndTheSumIsNotSaturated) {
    Rig r;
    // Three -1 inputs at level 1 (gain 1) show the shift is applied per term.
    const int small = r.addBare(kTypeMx3);
    driveInputs(r, small, {-1, -1, -1});
    for (int k : {0, 2, 4}) r.set(small, k, 1);
    const int full = r.addBare(kTypeMx8);
    // All eight inputs and levels at full scale give 524256, far beyond 16 bits, which the output
    // keeps.
    driveInputs(r, full, std::vector<std::int32_t>(8, 32767));
    for (int k = 0; k < 8; ++k) r.set(full, k, 32767);
    r.step();
    EXPECT_EQ(r[small].outputs[0], -3);  // three times (-1 * 1) >> 14, not (-3) >> 14
    EXPECT_EQ(r[full].outputs[0], 8 * 65532);  // (32767 * 32767) >> 14 = 65532 each
}

// Inputs pair up as L1, L2, M1 to M4, R1, R2; each pair's levels are interleaved across the eight
// controls as the table shows.
TEST(Mxo, InputsReachTheirChannelsAtTheirLevels) {
    struct Case {
        int input, level;
        bool left, right;
    };
    const Case cases[] = {
        {0, 0, true, false}, {1, 2, true, false},  // L1, L2
        {2, 1, true, true},  {3, 3, true, true},   // M1, M2
        {4, 5, true, true},  {5, 7, true, true},   // M3, M4
        {6, 4, false, true}, {7, 6, false, true},  // R1, R2
    };
    for (const Case& c : cases) {
        for (int j = 0; j < 8; ++j) {
            SCOPED_TRACE("input " + std::to_string(c.input) + " control " + std::to_string(j));
            Rig r;
            const int mxo = r.addBare(kTypeMxo);
            std::vector<std::int32_t> in(8, 0);
            in[static_cast<std::size_t>(c.input)] = 8192;
            driveInputs(r, mxo, in);
            r.set(mxo, j, 32767);
            const bool on = j == c.level;
            // The MXO adds straight into the frame, so r.step's frame is checked; a side carries
            // 16383 only when j is the input's level and the input feeds that side.
            EXPECT_EQ(r.step(), (StereoFrame{static_cast<std::int16_t>(on && c.left ? 16383 : 0),
                                             static_cast<std::int16_t>(on && c.right ? 16383 : 0)}));
        }
    }
}

TEST(Mxo, EachTermIsShiftedOnItsOwn) {
    Rig r;
    const int mxo = r.addBare(kTypeMxo);
    // Inputs 0, 1, 2 (L1, L2, M1) and 6 (R1) are -1; the rest stay 0.
    driveInputs(r, mxo, {-1, -1, -1, 0, 0, 0, -1, 0});
    for (int k = 0; k < 8; ++k) r.set(mxo, k, 1);  // gain 1: each term is -1
    EXPECT_EQ(r.step(), (StereoFrame{-3, -2}));    // L1 + L2 + M1, and R1 + M1
}

TEST(Out, AddsHalfOfItsInputsToTheSums) {
    struct Case {
        std::string name;
        int type;
        std::vector<std::int32_t> in;
        Sums sums;
    };
    // Ten inputs at kMax cover the two surround inputs of OUTS as well.
    const std::vector<std::int32_t> allMax(10, kMax);
    const Case cases[] = {
        {"one Left input", kTypeOut, {20000}, {10000, 0}},
        {"both Left inputs at full scale", kTypeOut, {32767, 32767}, {32767, 0}},
        {"Mid reaches both", kTypeOut, {0, 0, 0, 0, 0, 20000}, {10000, 10000}},
        {"Right", kTypeOut, {0, 0, 0, 0, 0, 0, 0, 20000}, {0, 10000}},
        {">> 1 rounds toward minus infinity", kTypeOut, {0, 0, 0, 0, 0, 0, -3}, {0, -2}},
        {"OUT ignores inputs 8 and 9", kTypeOut, {0, 0, 0, 0, 0, 0, 0, 0, 20000, 20000}, {0, 0}},
        {"surround: left in phase, right opposite", kTypeOuts, {0, 0, 0, 0, 0, 0, 0, 0, 20000}, {10000, -10000}},
        {"second surround input", kTypeOuts, {0, 0, 0, 0, 0, 0, 0, 0, 0, 20000}, {10000, -10000}},
        {"surround beside the others", kTypeOuts, {1000, 0, 400, 0, 0, 0, 0, 3000, 200, 0}, {800, 1600}},
        // 6 * kMax wraps to -6; the right side 4 * kMax - 2 * kMax wraps to -4.
        {"OUT sums wrap", kTypeOut, allMax, {-3, -3}},
        {"OUTS sums wrap", kTypeOuts, allMax, {-4, -2}},
    };
    // Each input is halved by >> 1 and added to its sides; in the "surround beside the others" row
    // left = (1000 + 400 + 200) / 2 = 800 and right = (400 + 3000 - 200) / 2 = 1600.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int out = r.add(c.type);
        driveInputs(r, out, c.in);
        // The run function must match the module type; OUT and OUTS differ in how inputs 8 and 9
        // are read.
        EXPECT_EQ(contribution(r, out, c.type == kTypeOut ? runOut : runOuts), c.sums);
    }
}

// Two OUTs each add 32767 to the left; the context keeps 65534, and only the frame from r.step is
// clamped to 32767.
TEST(Out, ContributionsAddUpBeforeTheFrameClamp) {
    Rig r;
    const int a = r.add(kTypeOut);
    const int b = r.add(kTypeOut);
    driveInputs(r, a, {32767, 32767});
    driveInputs(r, b, {32767, 32767});
    // Built by hand to read the raw sum between the two runs.
    EngineContext c{r.synth.tables(), r.synth.noise(), r.table().auxSends()};
    runOut(r[a], c);
    runOut(r[b], c);
    EXPECT_EQ(c.leftSum, 65534);
    EXPECT_EQ(r.step(), (StereoFrame{32767, 0}));
}

// A mono strip computes v = (in * volume) >> 15 and then each side as (v * side gain) >> 15; pan
// lowers one side's gain, and 32767 or -32767 already silence it.
TEST(ConsoleStrip, VolumeAndPan) {
    struct Case {
        std::string name;
        int type;
        std::vector<std::int32_t> in;
        std::int32_t volume, pan;
        Sums sums;
    };
    const Case cases[] = {
        // v = (32767 * 16384) >> 15 = 16383, then (16383 * 32767) >> 15 = 16382 per side.
        {"mono centre", kTypeConM2, {16384}, 32767, 0, {16382, 16382}},
        {"mono inputs add", kTypeConM2, {10000, 6384}, 32767, 0, {16382, 16382}},
        {"new strip is silent", kTypeConM2, {16384}, 0, 0, {0, 0}},
        {"pan 32767 silences the left", kTypeConM2, {16384}, 32767, 32767, {0, 16382}},
        {"pan -32768 silences the right", kTypeConM2, {16384}, 32767, -32768, {16382, 0}},
        {"pan -32767 already silences the right", kTypeConM2, {16384}, 32767, -32767, {16382, 0}},
        {"pan halfway", kTypeConM2, {16384}, 32767, 16384, {8191, 16382}},
        // 32767 - kMax stays negative, kMax + 32767 wraps negative: both sides limit to 0.
        {"pan kMax silences both", kTypeConM2, {16384}, 32767, kMax, {0, 0}},
        {"pan kMin silences both", kTypeConM2, {16384}, 32767, kMin, {0, 0}},
        // kMax + 1 wraps to -2^31; (32767 * -2^31) >> 15 = -65536; (-65536 * 32767) >> 15.
        {"mono sum wraps, nothing saturates", kTypeConM2, {kMax, 1}, 32767, 0, {-65534, -65534}},
        // l 3000, m 1000, r 5000: L = 4000 -> 3999 -> 3998, R = 6000 -> 5999 -> 5998.
        {"stereo", kTypeCons, {3000, 0, 0, 1000, 0, 0, 0, 5000}, 32767, 0, {3998, 5998}},
        // The other input of each pair; volume 32768 is exact unity, pan -16384 halves the right.
        {"stereo panned", kTypeCons, {0, 3000, 0, 0, 0, 1000, 5000, 0}, 32768, -16384, {3999, 2999}},
        {"return centre", kTypeRet, {16384, -16384}, 32767, 0, {16382, -16384}},
        {"return pan 32767", kTypeRet, {16384, -16384}, 32767, 32767, {0, -16384}},
        {"return pan -32768", kTypeRet, {16384, -16384}, 32767, -32768, {16382, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int strip = r.addBare(c.type);
        driveInputs(r, strip, c.in);
        r.set(strip, strip::kVolume, c.volume);
        r.set(strip, strip::kPan, c.pan);
        // Picks the run function for the strip type so contribution measures just that strip.
        auto* run = c.type == kTypeConM2 ? runConM2 : c.type == kTypeCons ? runCons : runRet;
        EXPECT_EQ(contribution(r, strip, run), c.sums);
    }
}

TEST(AuxBus, StripSendsBeforeVolumeIntoAnAuxThatFeedsAReturn) {
    // Mono strip (volume 0) -> AUX -> RET: the send of 16384 at 32767 gives 16383 on the
    // bus; the return passes it on at volume 32767: 16382, then 16381 on the left.
    Rig r;
    const int src = r.source();
    const int strip = r.addBare(kTypeConM2);
    const int aux = r.add(kTypeAux);
    const int ret = r.addBare(kTypeRet);
    // Input 0 of the strip and of the return take output 0 of their sources.
    r.connect(strip, 0, src);
    r.connect(ret, 0, aux);
    r.drive(src, 0, 16384);
    r.set(strip, strip::kFirstSend, 32767);
    r.set(ret, strip::kVolume, 32767);
    // The left side goes 16384 to 16383 (send at 32767) to 16382 (return volume) to 16381 (return
    // pan centre); the return's second input stays 0, so the right is 0.
    EXPECT_EQ(r.step(), (StereoFrame{16381, 0}));
    EXPECT_EQ(r[aux].outputs[0], 16383);
    EXPECT_EQ(r[aux].state[0], 0);  // emptied every frame
    // With the source at 0, bus and frame both fall to 0 in the next frame: nothing from the
    // earlier frame carries over.
    r.drive(src, 0, 0);
    EXPECT_EQ(r.step(), (StereoFrame{0, 0}));
    EXPECT_EQ(r[aux].outputs[0], 0);
}

// The AUX sits in an earlier slot than the strip, so within a frame it reads the sends left by the
// previous frame: 0 first, then 16383.
TEST(AuxBus, StripsAboveTheAuxReachItOneFrameLate) {
    Rig r;
    const int src = r.source();
    const int aux = r.add(kTypeAux);
    const int strip = r.addBare(kTypeConM2);
    r.connect(strip, 0, src);
    r.drive(src, 0, 16384);
    r.set(strip, strip::kFirstSend, 32767);
    // r.trace records output 0 of the AUX after each of three frames.
    EXPECT_EQ(r.trace(aux, 0, 3), (std::vector<std::int32_t>{0, 16383, 16383}));
}

TEST(AuxBus, EachSendFeedsItsOwnEntry) {
    // Three buses; the stereo strip sends its mono sum l + m + r = 9000, m counted once.
    Rig r;
    const int a0 = r.add(kTypeAux);
    const int a1 = r.add(kTypeAux);
    const int a2 = r.add(kTypeAux);
    const int strip = r.addBare(kTypeCons);
    driveInputs(r, strip, {3000, 0, 0, 1000, 0, 0, 0, 5000});
    // A send of 16384 halves the mono sum, (9000 * 16384) >> 15 = 4500; -32768 inverts it exactly
    // to -9000.
    r.set(strip, strip::kFirstSend + 0, 16384);  // 4500
    r.set(strip, strip::kFirstSend + 1, 0);
    r.set(strip, strip::kFirstSend + 2, -32768);  // -9000
    // Two frames, because the AUXes sit above the strip and only see its sends one frame late.
    r.run(2);
    EXPECT_EQ(r[a0].outputs[0], 4500);
    EXPECT_EQ(r[a1].outputs[0], 0);
    EXPECT_EQ(r[a2].outputs[0], -9000);
}

TEST(AuxBus, OutputSaturatesAndANinthAuxStaysSilent) {
    Rig r;
    const int src = r.source();
    std::vector<int> strips;
    for (int i = 0; i < 2; ++i) {
        const int s = r.addBare(kTypeConM2);
        r.connect(s, 0, src);
        // Every send of both strips is set, so each of the kNumAuxSends entries gets both strips'
        // sends.
        for (int k = 0; k < kNumAuxSends; ++k) r.set(s, strip::kFirstSend + k, 32767);
        strips.push_back(s);
    }
    std::vector<int> auxes;
    for (int i = 0; i < 9; ++i) auxes.push_back(r.add(kTypeAux));
    // Each strip sends (30000 * 32767) >> 15 = 29999; the bus total 59998 saturates to 32767,
    // while the ninth AUX gets no entry and stays 0.
    r.drive(src, 0, 30000);  // 2 * 29999 on every bus
    r.step();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r[auxes[static_cast<std::size_t>(i)]].outputs[0], 32767) << i;
    EXPECT_EQ(r[auxes[8]].outputs[0], 0);
    // -59998 saturates at the other end, to -32768.
    r.drive(src, 0, -30000);
    r.step();
    EXPECT_EQ(r[auxes[0]].outputs[0], -32768);
    EXPECT_EQ(r[auxes[8]].outputs[0], 0);

    // The next AUX takes the freed entry and at once receives the sends set for it.
    r.table().deleteModule(auxes[3]);
    const int fresh = r.add(kTypeAux);
    r.drive(src, 0, 1000);
    r.step();
    EXPECT_EQ(r[fresh].outputs[0], 2 * 999);
    EXPECT_EQ(r[auxes[8]].outputs[0], 0);
}

}  // namespace
}  // namespace ww
