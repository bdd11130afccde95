/*
 * Pins exact values for the shared engine tables, the noise generator's recurrence, the
 * fixed-point helpers and rendering with no working modules. Any change in how a table is built,
 * or in how the arithmetic rounds, wraps or saturates, shows up as a differing number here.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/Synth.h"
#include "engine/fixed.h"

namespace ww {
namespace {

const EngineTables& t() { return sharedTables(); }

TEST(Tables, TellingRows) {
    EXPECT_EQ(t().pitch[0], 0u);
    EXPECT_EQ(t().pitch[1], 2u);
    EXPECT_EQ(t().pitch[16384], 1474953u);
    EXPECT_EQ(t().pitch[22000], 8804235u);
    EXPECT_EQ(t().pitch[32767], 268427264u);

    EXPECT_EQ(t().gain[0], 1);
    EXPECT_EQ(t().gain[8192], 13);
    EXPECT_EQ(t().gain[16384], 181);
    EXPECT_EQ(t().gain[22000], 1075);
    EXPECT_EQ(t().gain[32767], 32767);

    // The rows show a full sine cycle spanning 65536 input values: a quarter turn is 16384, -32768
    // and 0 give 0, and 32767 sits just below the wrap, so it gives 3.
    const std::array<std::pair<int, int>, 7> sines{
        {{-32768, 0}, {-16384, -32767}, {-1, -3}, {0, 0}, {8192, 23169}, {16384, 32767}, {32767, 3}}};
    for (const auto& [v, expected] : sines) {
        SCOPED_TRACE(v);
        EXPECT_EQ(t().sineAt(v), expected);
    }
}

// The guarded lookups clamp their index: below 0 gives 0, above 32767 gives the top row.
// gainLookup(0) is 0, though the raw gain[0] row is 1.
TEST(Tables, GuardedLookups) {
    EXPECT_EQ(t().pitchLookup(0), 0u);
    EXPECT_EQ(t().pitchLookup(-5), 0u);
    EXPECT_EQ(t().pitchLookup(40000), 268427264u);
    EXPECT_EQ(t().pitchLookup(32767), 268427264u);
    EXPECT_EQ(t().gainLookup(0), 0);
    EXPECT_EQ(t().gainLookup(-1), 0);
    EXPECT_EQ(t().gainLookup(32767), 32767);
    EXPECT_EQ(t().gainLookup(32768), 32767);
    // A table index only looks at the low 16 bits of the value.
    EXPECT_EQ(t().sineAt(16384 + 65536), 32767);
}

TEST(Noise, FirstValuesFollowTheRecurrence) {
    // Worked by hand: seed = seed * 16807 ^ counter; counter + 1; value = high half.
    // seeds 0, 1, 16807 ^ 2 = 16805, 16805 * 16807 ^ 3 = 282441632 (0x10D5B7A0).
    NoiseGenerator g;
    EXPECT_EQ(g.next(), 0);  // seed 0
    EXPECT_EQ(g.next(), 0);  // seed 1
    EXPECT_EQ(g.next(), 0);  // seed 16805
    // The high half of 282441632 (0x10D5B7A0) is 0x10D5, which is 4309.
    EXPECT_EQ(g.next(), 4309);
    EXPECT_EQ(g.seed, 282441632u);
    EXPECT_EQ(g.counter, 4u);
}

TEST(Fixed, ClampsAtTheirBounds) {
    const std::array<std::array<int, 3>, 6> rows{{
        // x, saturate16, limit0To32767
        {-32769, -32768, 0},
        {-32768, -32768, 0},
        {0, 0, 0},
        {1, 1, 1},
        {32767, 32767, 32767},
        {32768, 32767, 32767},
    }};
    for (const auto& [x, sat, lim] : rows) {
        SCOPED_TRACE(x);
        EXPECT_EQ(saturate16(x), sat);
        EXPECT_EQ(limit0To32767(x), lim);
    }
    // Only the low 16 bits 0x8000 are kept and read as signed.
    EXPECT_EQ(asInt16(0x18000), -32768);
    EXPECT_EQ(asInt16(-1), -1);
    // -32768 * 32767 = -1073709056, and shifted right by 15 that gives exactly -32767.
    EXPECT_EQ(scaleQ15(-32768, 32767), -32767);
    EXPECT_EQ(scaleQ15(-1, 1), -1);  // >> rounds toward minus infinity
    EXPECT_EQ(scaleQ15(1, 32767), 0);
    // truncDiv rounds toward zero, while the shift on the next line rounds down.
    EXPECT_EQ(truncDiv(-3, 2), -1);
    EXPECT_EQ(-3 >> 1, -2);
    EXPECT_EQ(wrapMul(65536, 65536), 0);
    EXPECT_EQ(wrapAdd(2147483647, 1), -2147483647 - 1);
}

TEST(Render, EmptyTableGivesSilence) {
    Synth synth;
    // The block is filled with 123 first, so each zero checked below must have been written by
    // renderBlock.
    std::vector<std::int16_t> block(64, 123);
    synth.renderBlock(block.data(), static_cast<int>(block.size()));
    for (auto v : block) EXPECT_EQ(v, 0);
    Synth::fillSilence(block.data(), 4);
}

TEST(Render, ModulesWithoutAlgorithmKeepOutputsAtZero) {
    Synth synth;
    ModuleTable& table = synth.modules();
    const int ahd = table.allocateModule(47);
    const int samp = table.allocateModule(82);
    const int unknown = table.allocateModule(kTypeUnknown);
    // 32 values are 16 stereo frames, since a frame takes two values as in Rig::step.
    std::vector<std::int16_t> block(32);
    synth.renderBlock(block.data(), 32);
    for (int slot : {ahd, samp, unknown})
        for (int o = 0; o < kNumOutputs; ++o) EXPECT_EQ(table[slot].outputs[o], 0);
}

}  // namespace
}  // namespace ww
