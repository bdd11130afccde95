// Delay lines (FLA, DLY, SDY) and the panner PAN. Delays are measured with impulses and
// against plain models that know only "which earlier sample comes out now", written here
// from lags, not from ring indices.
#include "engine/delays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/kinds.h"
#include "rig.h"

namespace ww {
namespace {

using test::Rig;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

constexpr int kUnity = 16384;  // InpLev that passes the input unchanged

// One effect module whose inputs 0..3 all come from one hand-driven source in a lower
// slot, so each frame sees the values driven for it.
struct Bench {
    Rig r;
    int src = r.source();
    int fx;

    explicit Bench(int type) : fx(r.add(type)) {
        for (int k = 0; k < 4; ++k) r.connect(fx, k, src, k);
    }
    void set(int control, std::int32_t v) { r.set(fx, control, v); }
    void drive(int input, std::int32_t v) { r.drive(src, input, v); }
    std::int32_t out(int k) { return r[fx].outputs[static_cast<std::size_t>(k)]; }
    Module& module() { return r[fx]; }
    // Drives input `input` with `value` on frame 0 and 0 afterwards; returns output `k`
    // of each of `frames` frames.
    std::vector<std::int32_t> impulse(int input, std::int32_t value, int k, int frames) {
        std::vector<std::int32_t> seen;
        for (int n = 0; n < frames; ++n) {
            drive(input, n == 0 ? value : 0);
            r.step();
            seen.push_back(out(k));
        }
        return seen;
    }
};

// The non-zero values of a trace, by frame.
std::map<int, std::int32_t> nonZero(const std::vector<std::int32_t>& trace) {
    std::map<int, std::int32_t> hits;
    for (std::size_t n = 0; n < trace.size(); ++n)
        if (trace[n] != 0) hits[static_cast<int>(n)] = trace[n];
    return hits;
}

std::int32_t limit16(std::int64_t v) { return v > 32767 ? 32767 : (v < -32768 ? -32768 : static_cast<std::int32_t>(v)); }

// ---- DLY ------------------------------------------------------------------------------

TEST(Dly, ImpulseComesOutLengthPlusOneSamplesLater) {
    struct Case {
        const char* name;
        std::int32_t length, lenInput;
        int delay;
    };
    const Case cases[] = {
        {"defaults", 8192, 0, 8193},
        {"Length 0", 0, 0, 1},
        {"Length 100 plus Len 50", 100, 50, 151},
        {"Length 32767", 32767, 0, 32768},
        {"Len beyond the range", 0, 40000, 32768},
        {"negative sum", 8192, -9000, 1},
        {"sum wraps to negative", 8192, kMax, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kTypeDly);
        b.set(dly::kInpLev, kUnity);
        b.set(dly::kLength, c.length);
        b.drive(dly::kLen, c.lenInput);
        const auto dly = b.impulse(dly::kIn, 1000, 1, c.delay + 3);
        EXPECT_EQ(nonZero(dly), (std::map<int, std::int32_t>{{c.delay, 1000}}));
        EXPECT_EQ(b.out(0), 0);  // frame delay + 2: nothing dry, nothing delayed
    }
}

TEST(Dly, MixIsDelayedPlusDryAtFullLevel) {
    Bench b(kTypeDly);
    b.set(dly::kInpLev, kUnity);
    b.set(dly::kLength, 2);
    const auto mix = b.impulse(dly::kIn, 1000, 0, 6);
    EXPECT_EQ(nonZero(mix), (std::map<int, std::int32_t>{{0, 1000}, {3, 1000}}));
}

// A changing length reads whichever of the last 32768 samples it names, across many
// turns of the ring.
TEST(Dly, FollowsAChangingLengthAcrossWrapArounds) {
    Bench b(kTypeDly);
    b.set(dly::kInpLev, kUnity);
    b.set(dly::kLength, 0);
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> value(-20000, 20000), len(-100, 33000);
    std::vector<std::int32_t> x;
    for (int n = 0; n < 4 * 32768 + 500; ++n) {
        const std::int32_t in = value(rng), l = len(rng);
        x.push_back(in);
        b.drive(dly::kIn, in);
        b.drive(dly::kLen, l);
        b.r.step();
        const int lag = (l < 0 ? 0 : (l > 32767 ? 32767 : l)) + 1;
        const std::int32_t want = n - lag >= 0 ? x[static_cast<std::size_t>(n - lag)] : 0;
        ASSERT_EQ(b.out(1), want) << "frame " << n;
        ASSERT_EQ(b.out(0), want + in) << "frame " << n;
    }
}

// Feedback takes the delayed output of the previous sample, so with Length 0 an echo
// returns every second sample. >> 15 rounds toward minus infinity: -500.5 gives -501.
TEST(Dly, FeedbackEchoes) {
    struct Case {
        const char* name;
        std::int32_t control, input;
        std::vector<std::int32_t> dly;
    };
    const Case cases[] = {
        {"FdBack half", 16384, 0, {0, 1001, 0, 500, 0, 250, 0, 125}},
        {"Fdb input half", 0, 16384, {0, 1001, 0, 500, 0, 250, 0, 125}},
        {"negative half", -16384, 0, {0, 1001, 0, -501, 0, 250, 0, -125}},
        {"input and control add", 8192, 8192, {0, 1001, 0, 500, 0, 250, 0, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kTypeDly);
        b.set(dly::kInpLev, kUnity);
        b.set(dly::kLength, 0);
        b.set(dly::kFdBack, c.control);
        b.drive(dly::kFdb, c.input);
        EXPECT_EQ(b.impulse(dly::kIn, 1001, 1, 8), c.dly);
    }
}

// InpLev scales by 1/16384; the stored sample is limited to 16 bits, the mix is not.
TEST(Dly, StoresTheScaledInputLimitedTo16Bits) {
    struct Case {
        const char* name;
        std::int32_t in, level;
        std::int32_t dry, stored;
    };
    const Case cases[] = {
        {"default level", 1000, 28000, 1708, 1708},  // 28000000 / 16384 = 1708.98
        {"negative rounds down", -1000, 28000, -1709, -1709},
        {"full scale", 32767, 32767, 65532, 32767},
        {"negative full scale", -32768, 32767, -65534, -32768},
        {"product wraps", kMax, 32767, 131070, 32767},  // (2^31 - 1) * 32767 wraps to 2^31 - 32767
        {"most negative input", kMin, 32767, -131072, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kTypeDly);
        b.set(dly::kInpLev, c.level);
        b.set(dly::kLength, 0);
        const auto mix = b.impulse(dly::kIn, c.in, 0, 2);
        EXPECT_EQ(mix[0], c.dry);
        EXPECT_EQ(b.out(1), c.stored);
        EXPECT_EQ(mix[1], c.stored);
    }
}

// ---- FLA ------------------------------------------------------------------------------

// The tap lies (32768 + 16 - p) / 16 samples behind the input: between two samples it
// weighs them by sixteenths.
TEST(Fla, TapPositionInSixteenthsOfASample) {
    struct Case {
        const char* name;
        std::int32_t pos;
        std::map<int, std::int32_t> dly;
    };
    const Case cases[] = {
        {"Pos unconnected", 0, {{2049, 1600}}},
        {"half a sample", 8, {{2048, 800}, {2049, 800}}},
        {"one sample nearer", 16, {{2048, 1600}}},
        {"one sixteenth further", -1, {{2049, 1500}, {2050, 100}}},
        {"nearest", 32767, {{1, 1500}, {2, 100}}},
        {"beyond the nearest", 40000, {{1, 1500}, {2, 100}}},
        {"lowest wraps onto the newest", -32768, {{1, 1600}}},
        {"most negative input", kMin, {{1, 1600}}},
        {"just above the lowest", -32767, {{1, 1500}, {4096, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kTypeFla);
        b.set(fla::kInpLev, kUnity);
        b.set(fla::kMixLevel, 0);
        b.drive(fla::kPos, c.pos);
        std::vector<std::int32_t> dly, mix;
        for (int n = 0; n < 4200; ++n) {
            b.drive(fla::kIn, n == 0 ? 1600 : 0);
            b.r.step();
            dly.push_back(b.out(1));
            mix.push_back(b.out(0));
        }
        EXPECT_EQ(nonZero(dly), c.dly);
        EXPECT_EQ(mix, dly);  // Mix 0 leaves only the delayed signal
    }
}

// A moving tap, feedback, and Mix from control and input, against a model that finds the
// two samples by their lags: lag L in 1..4096 is the sample stored L frames ago; the
// lags 4097 and 4098 of the lowest positions fold back onto 1 and 2.
TEST(Fla, MatchesALagModelWithMovingTapFeedbackAndMix) {
    Bench b(kTypeFla);
    b.set(fla::kInpLev, 20000);
    b.set(fla::kFdBack, 12000);
    b.set(fla::kMixLevel, 20000);
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> value(-32768, 32767), pos(-33000, 33000), fdb(-30000, 20000),
        mixIn(-60000, 20000);
    std::vector<std::int32_t> stored;  // stored[n]: the sample written on frame n
    std::int32_t lastDly = 0;
    auto lagged = [&](int n, int lag) -> std::int64_t {
        if (lag > 4096) lag -= 4096;
        return n - lag >= 0 ? stored[static_cast<std::size_t>(n - lag)] : 0;
    };
    for (int n = 0; n < 3 * 4096 + 300; ++n) {
        const std::int32_t in = value(rng), p = pos(rng), f = fdb(rng), mi = mixIn(rng);
        b.drive(fla::kIn, in);
        b.drive(fla::kPos, p);
        b.drive(fla::kFdb, f);
        b.drive(fla::kMix, mi);
        b.r.step();

        const std::int64_t x = (std::int64_t{in} * 20000) >> 14;
        const std::int64_t tap = 32784 - limit16(p);  // sixteenths of a sample
        const int whole = static_cast<int>(tap / 16), sixteenths = static_cast<int>(tap % 16);
        const std::int64_t d = (lagged(n, whole) * (16 - sixteenths) + lagged(n, whole + 1) * sixteenths) >> 4;
        const std::int64_t mix = std::clamp<std::int64_t>(std::int64_t{mi} + 20000, 0, 32767);
        ASSERT_EQ(b.out(1), d) << "frame " << n;
        ASSERT_EQ(b.out(0), ((mix * x) >> 15) + d) << "frame " << n;
        stored.push_back(limit16(x + ((std::int64_t{f + 12000} * lastDly) >> 15)));
        lastDly = static_cast<std::int32_t>(d);
    }
}

// ---- SDY ------------------------------------------------------------------------------

// Feeds an impulse once the clock has set the length and returns the frames, counted from
// the impulse, at which "dly" is not 0. The clock is high for `width` samples from frame 0
// and every `period` samples after (period 0: no clock).
std::map<int, std::int32_t> sdyEcho(int period, int width, int afterFrame) {
    Bench b(kTypeSdy);
    b.set(sdy::kInpLev, kUnity);
    std::vector<std::int32_t> dly;
    for (int n = 0; n < afterFrame + 66000; ++n) {
        const bool high = period > 0 && n % period < width;
        b.drive(sdy::kClk, high ? 32767 : -5);
        b.drive(sdy::kIn, n == afterFrame ? 1000 : 0);
        b.r.step();
        if (n >= afterFrame) dly.push_back(b.out(1));
    }
    return nonZero(dly);
}

TEST(Sdy, DelayIsTheClockPeriod) {
    struct Case {
        const char* name;
        int period, width, delay;
    };
    const Case cases[] = {
        {"no clock", 0, 0, 1},
        {"period 100", 100, 1, 100},
        {"wide pulses count edges only", 100, 40, 100},
        {"period 44100", 44100, 1, 44100},
        {"period 65536 fills the ring", 65536, 1, 65536},
        {"period 65537 halves", 65537, 1, 32769},
        {"period 70000 halves", 70000, 1, 35000},
        {"period 140000 quarters", 140000, 1, 35000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is set on the second edge, at frame `period`.
        EXPECT_EQ(sdyEcho(c.period, c.width, c.period + 1), (std::map<int, std::int32_t>{{c.delay, 1000}}));
    }
}

// After a reset the count starts again: the first edge, 500 samples later, sets a delay of
// 501; a clock that then stays high gives no further edge.
TEST(Sdy, FirstEdgeAfterResetCountsFromTheReset) {
    Bench b(kTypeSdy);
    b.set(sdy::kInpLev, kUnity);
    for (int n = 0; n < 1000; ++n) {
        b.drive(sdy::kClk, n % 37 == 0 ? 1 : 0);
        b.drive(sdy::kIn, 3000);
        b.r.step();
    }
    b.r.table().resetModules();
    b.drive(sdy::kIn, 0);
    std::vector<std::int32_t> dly;
    for (int n = 0; n < 1200; ++n) {
        b.drive(sdy::kClk, n >= 500 ? 1 : 0);
        b.drive(sdy::kIn, n == 600 ? 1000 : 0);
        b.r.step();
        dly.push_back(b.out(1));
    }
    EXPECT_EQ(nonZero(dly), (std::map<int, std::int32_t>{{1101, 1000}}));
}

// Without edges the count stops at 2^31 - 1 instead of wrapping; halved it gives the
// longest delay, 65536 samples.
TEST(Sdy, CountStopsAtItsTopAndHalvesIntoTheRing) {
    Bench b(kTypeSdy);
    b.set(sdy::kInpLev, kUnity);
    b.module().state[3] = kMax - 1;
    b.r.step();
    b.r.step();
    EXPECT_EQ(b.module().state[3], kMax);
    b.drive(sdy::kClk, 1);
    b.r.step();
    b.drive(sdy::kClk, 0);
    const auto dly = b.impulse(sdy::kIn, 1000, 1, 65538);
    EXPECT_EQ(nonZero(dly), (std::map<int, std::int32_t>{{65536, 1000}}));
}

// The written sample is feedback plus input, limited; the mix is not limited.
TEST(Sdy, FeedbackAndLimits) {
    Bench b(kTypeSdy);
    b.set(sdy::kInpLev, kUnity);
    b.set(sdy::kFdBack, 16384);
    EXPECT_EQ(b.impulse(sdy::kIn, 1001, 1, 6), (std::vector<std::int32_t>{0, 1001, 0, 500, 0, 250}));

    Bench loud(kTypeSdy);
    loud.set(sdy::kInpLev, 32767);
    loud.drive(sdy::kFdb, 32767);
    // 65532 stored as 32767; fed back at 32767 it returns as 32766 two samples later.
    const auto mix = loud.impulse(sdy::kIn, 32767, 0, 4);
    EXPECT_EQ(mix, (std::vector<std::int32_t>{65532, 32767, 0, 32766}));
}

// ---- PAN ------------------------------------------------------------------------------

TEST(Pan, LinearLawAtCentreAndEdges) {
    struct Case {
        const char* name;
        std::int32_t pan, ctr, in;
        std::int32_t left, right;
    };
    const Case cases[] = {
        {"centre", 0, 0, 10000, 9999, 9999},
        {"centre, negative input rounds down", 0, 0, -10000, -10000, -10000},
        {"hard left", -32768, 0, 10000, 9999, 0},
        {"hard right", 32767, 0, 10000, 0, 9999},
        {"half left", -16384, 0, 10000, 9999, 4999},
        {"half right", 16384, 0, 10000, 4999, 9999},
        {"Ctr beyond the left edge", 0, -40000, 10000, 9999, 0},
        {"Ctr and Pan add", 16384, 16383, 10000, 0, 9999},
        {"sum wraps to the most negative", 1, kMax, 10000, 9999, 0},
        {"input wraps", 0, 0, kMax, 65535, 65535},  // (2^31 - 1) * 32767 wraps to 2^31 - 32767
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kTypePan);
        b.set(pan::kPan, c.pan);
        b.drive(pan::kCtr, c.ctr);
        b.drive(pan::kIn, c.in);
        b.r.run(40);  // CtrDly 32767 halves the distance per sample: settled after 20
        EXPECT_EQ(b.out(0), c.left);
        EXPECT_EQ(b.out(1), c.right);
    }
}

// The position in use after each of the first three samples, moving from the centre.
TEST(Pan, FollowSpeed) {
    struct Case {
        const char* name;
        std::int32_t pan, ctrDly, dly;
        std::vector<std::int32_t> position;
    };
    const Case cases[] = {
        {"CtrDly 32767 halves the distance", -32768, 32767, 0, {-16384, -24576, -28672}},
        {"CtrDly 32767 toward the right", 32767, 32767, 0, {16383, 24574, 28671}},
        {"gainTable[22000] = 1075", 32767, 22000, 0, {537, 1066, 1586}},
        {"CtrDly 0 never moves", -32768, 0, 0, {0, 0, 0}},
        {"negative sum never moves", 32767, 32767, -40000, {0, 0, 0}},
        {"dly beyond the range is full speed", -32768, 0, 40000, {-16384, -24576, -28672}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kTypePan);
        b.set(pan::kPan, c.pan);
        b.set(pan::kCtrDly, c.ctrDly);
        b.drive(pan::kDly, c.dly);
        b.drive(pan::kIn, 10000);
        std::vector<std::int32_t> position;
        for (int n = 0; n < 3; ++n) {
            b.r.step();
            position.push_back(b.module().state[1]);
        }
        EXPECT_EQ(position, c.position);
        // The outputs follow the position in use.
        const std::int32_t p = position.back();
        EXPECT_EQ(b.out(0), (10000 * std::clamp(32767 - p, 0, 32767)) >> 15);
        EXPECT_EQ(b.out(1), (10000 * std::clamp(p + 32767, 0, 32767)) >> 15);
    }
}

// "In" wired to the left output reads it as it was before the step: the previous frame's
// 10000 reaches both channels at the centre (the new 9999 would give 9998 on the right),
// and each frame loses one step to the rounding of the scale.
TEST(Pan, InputFromItsOwnLeftOutputReadsThePreviousFrame) {
    Bench b(kTypePan);
    b.r.connect(b.fx, pan::kIn, b.src, pan::kIn);  // disconnect from the source
    b.r.connect(b.fx, pan::kIn, b.fx, 0);
    b.set(pan::kPan, 0);
    b.module().outputs[0] = 10000;
    b.r.step();
    EXPECT_EQ(b.out(0), 9999);
    EXPECT_EQ(b.out(1), 9999);
    b.r.step();
    EXPECT_EQ(b.out(0), 9998);
    EXPECT_EQ(b.out(1), 9998);
}

// ---- all four -------------------------------------------------------------------------

// Inputs and controls at the ends of the 32-bit range: every sum and product wraps (the
// sanitizer build checks that none overflows), and what comes out of a ring is always a
// stored 16-bit sample.
TEST(DelayLines, ExtremeValuesWrapAndRingsHold16BitSamples) {
    const std::int32_t ends[] = {kMax, kMin, -1, 32768};
    for (int type : {kTypeFla, kTypeDly, kTypeSdy, kTypePan}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Bench b(type);
        for (int k = 0; k < kNumControls; ++k) b.set(k, ends[k % 4]);
        for (int n = 0; n < 5000; ++n) {
            for (int k = 0; k < 4; ++k) b.drive(k, ends[(n + k * n / 7) % 4]);
            b.r.step();
            if (type == kTypePan) {
                ASSERT_EQ(b.module().state[1], b.module().state[0] >> 16);
            } else {
                ASSERT_GE(b.out(1), -32768) << "frame " << n;
                ASSERT_LE(b.out(1), 32767) << "frame " << n;
            }
        }
    }
}

// ---- reset ----------------------------------------------------------------------------

// A reset clears the rings: a restarted patch starts with silent delay lines.
TEST(DelayLines, ResetSilencesTheRings) {
    for (int type : {kTypeFla, kTypeDly, kTypeSdy}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Bench b(type);
        b.set(0, kUnity);
        b.drive(0, 12345);
        b.r.run(70000);
        b.r.table().resetModules();
        b.drive(0, 0);
        std::vector<std::int32_t> mix, dly;
        for (int n = 0; n < 70000; ++n) {
            b.r.step();
            mix.push_back(b.out(0));
            dly.push_back(b.out(1));
        }
        EXPECT_TRUE(nonZero(mix).empty());
        EXPECT_TRUE(nonZero(dly).empty());
    }
}

}  // namespace
}  // namespace ww
