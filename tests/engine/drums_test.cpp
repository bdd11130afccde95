// Drum pattern generators DRM4 and DRM8: select inputs to step, pattern cells to gates.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/drums.h"
#include "engine/kinds.h"
#include "rig.h"

namespace ww {
namespace {

using test::Rig;

// A drum module whose five inputs come from a hand-driven source in a lower slot.
struct Drum {
    Rig r;
    int src = r.source();
    int drm;

    explicit Drum(int type) : drm(r.add(type)) {
        for (int k = 0; k < 5; ++k) r.connect(drm, k, src, k);
    }
    Module& module() { return r[drm]; }
    // Presents step s (0..15) on S0..S3; a low bit is driven as `low`, a high one as `high`.
    void select(int s, std::int32_t high = 32767, std::int32_t low = 0) {
        for (int b = 0; b < 4; ++b) r.drive(src, b, (s >> b) & 1 ? high : low);
    }
    std::array<std::int32_t, 16> outputs() {
        std::array<std::int32_t, 16> o{};
        for (std::size_t k = 0; k < o.size(); ++k) o[k] = module().outputs[k];
        return o;
    }
};

// Gate t + 1 is output 2t; the odd outputs stay 0.
std::array<std::int32_t, 16> gates(std::initializer_list<int> highTracks, std::int32_t level = 32767) {
    std::array<std::int32_t, 16> o{};
    for (int t : highTracks) o[static_cast<std::size_t>(2 * t)] = level;
    return o;
}

// Each byte of the pattern, alone, lights only its own track's gate and only on its own
// step: byte 16t + s is track t (output 2t) at step s.
TEST(Drum, EachCellDrivesItsTrackOnItsStep) {
    for (int type : {kTypeDrm4, kTypeDrm8}) {
        const int tracks = type == kTypeDrm4 ? 4 : 8;
        Drum d(type);
        ASSERT_EQ(drumTracks(d.module()), tracks);
        for (int cell = 0; cell < tracks * kDrumSteps; ++cell) {
            setBufferByte(d.module(), static_cast<std::size_t>(cell), 1);
            for (int s = 0; s < kDrumSteps; ++s) {
                SCOPED_TRACE("type " + std::to_string(type) + " cell " + std::to_string(cell) + " step " +
                             std::to_string(s));
                d.select(s);
                d.r.step();
                EXPECT_EQ(d.outputs(), s == cell % 16 ? gates({cell / 16}) : gates({}));
            }
            setBufferByte(d.module(), static_cast<std::size_t>(cell), 0);
        }
    }
}

// A whole pattern, walked through its 16 steps with select values of any size: high is
// greater than 0, and any non-zero byte is a hit.
TEST(Drum, StepsOfAPatternToGates) {
    Drum d(kTypeDrm8);
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < kDrumSteps; ++s)
            if ((3 * s + t) % 5 == 0) setPatternCell(d.module(), t, s, t == 2 ? 0xFF : 1);
    struct Level {
        std::int32_t high, low;
    };
    for (const Level& v : {Level{32767, 0}, Level{1, -1}, Level{std::numeric_limits<std::int32_t>::max(),
                                                                 std::numeric_limits<std::int32_t>::min()}}) {
        for (int s = 0; s < kDrumSteps; ++s) {
            SCOPED_TRACE("high " + std::to_string(v.high) + " step " + std::to_string(s));
            d.select(s, v.high, v.low);
            d.r.step();
            std::array<std::int32_t, 16> want{};
            for (int t = 0; t < 8; ++t)
                if ((3 * s + t) % 5 == 0) want[static_cast<std::size_t>(2 * t)] = 32767;
            EXPECT_EQ(d.outputs(), want);
        }
    }
}

TEST(Drum, OutputEnableIsActiveLow) {
    struct Case {
        const char* name;
        bool connected;
        std::int32_t oe;
        bool silent;
    };
    const Case cases[] = {
        {"unconnected", false, 0, false},
        {"0", true, 0, false},
        {"negative", true, -32768, false},
        {"1", true, 1, true},
        {"full", true, 32767, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int src = r.source();
        const int drm = r.add(kTypeDrm4);
        if (c.connected) r.connect(drm, drum::kOutputEnableLow, src, 0);
        r.drive(src, 0, c.oe);
        for (int t = 0; t < 4; ++t) setPatternCell(r[drm], t, 0, 1);
        r.step();  // select inputs unconnected: step 1
        for (int t = 0; t < 4; ++t) EXPECT_EQ(r[drm].outputs[static_cast<std::size_t>(2 * t)], c.silent ? 0 : 32767);
    }
}

// Neighbouring hits make one continuous gate; a cell toggled between samples is seen on
// the next one; all four selects high is step 16.
TEST(Drum, GateFollowsTheStepAtOnce) {
    Drum d(kTypeDrm4);
    for (int s : {14, 15}) setPatternCell(d.module(), 3, s, 1);
    std::vector<std::int32_t> gate4;
    for (int s : {13, 14, 14, 15, 15, 0}) {
        d.select(s);
        d.r.step();
        gate4.push_back(d.module().outputs[6]);
    }
    EXPECT_EQ(gate4, (std::vector<std::int32_t>{0, 32767, 32767, 32767, 32767, 0}));

    setPatternCell(d.module(), 3, 0, 1);
    d.r.step();
    EXPECT_EQ(d.module().outputs[6], 32767);
    EXPECT_EQ(patternCell(d.module(), 3, 0), 1);
}

// A reset clears the gates but keeps the pattern.
TEST(Drum, ResetKeepsThePattern) {
    Drum d(kTypeDrm8);
    setPatternCell(d.module(), 7, 0, 1);
    d.r.step();
    ASSERT_EQ(d.module().outputs[14], 32767);
    d.r.table().resetModules();
    EXPECT_EQ(d.module().outputs[14], 0);
    EXPECT_EQ(patternCell(d.module(), 7, 0), 1);
    d.r.step();
    EXPECT_EQ(d.module().outputs[14], 32767);
}

TEST(Samp, OutputStaysZero) {
    Rig r;
    const int src = r.source();
    const int samp = r.add(kTypeSamp);
    for (int k = 0; k < 4; ++k) {
        r.connect(samp, k, src, k);
        r.drive(src, k, 20000);
    }
    r.run(10);
    EXPECT_EQ(r[samp].outputs[0], 0);
}

}  // namespace
}  // namespace ww
