// Envelopes and modulators: the envelope's stages and their transitions, S/H, GLI and TRIG
// traced by hand, and a frame-by-frame comparison with plain models.
#include "engine/envelopes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driven_module.h"

namespace ww {
namespace {

using test::drivenModule;
using test::Wired;
using test::gainOf;
using test::kIntMax;
using test::kIntMin;
using test::lim;
using test::ModelControls;
using test::ModelInputs;
using test::ModelState;
using test::mul32;
using test::w32;

constexpr std::int32_t kStep = 268427264;  // pitchTable[32767]: the attack step at A = 0

// ENV with A = D = R = 0 (fastest), the given sustain and Amount 32767.
struct FastEnv : Wired {
    explicit FastEnv(std::int32_t sustain) : Wired(kTypeEnv, env::kInputCount, Controls::Zero) {
        set(env::kS, sustain);
        set(env::kAmount, 32767);
    }
};

std::int32_t level(Wired& d) { return d.state(0); }

TEST(Envelope, AttackRisesLinearlyAndStopsAtTheTop) {
    FastEnv d(16384);
    d.drive(env::kGate, 1);
    for (std::int32_t k = 1; k <= 8; ++k) {
        d.step();
        EXPECT_EQ(level(d), k * kStep) << "frame " << k;
        EXPECT_EQ(d.state(1), 0);
    }
    EXPECT_EQ(level(d) >> 16, 32767);
    EXPECT_EQ(d.out(0), 32766);  // (32767 * 32767) >> 15
    // The ninth step would pass 2^31 - 1: level and marker both stop there.
    d.step();
    EXPECT_EQ(level(d), kIntMax);
    EXPECT_EQ(d.state(1), kIntMax);
}

TEST(Envelope, DecaysToTheSustainLevelAndReleasesToZero) {
    FastEnv d(16384);
    d.drive(env::kGate, 32767);
    for (int k = 0; k < 9; ++k) d.step();
    // Decay: 2^31 - 1 - ((32767 - 16384) * 32767 >> 4).
    d.step();
    EXPECT_EQ(level(d), 2113932287);
    d.step();
    EXPECT_EQ(level(d), 2081427423);
    for (int k = 0; k < 3000; ++k) d.step();
    EXPECT_EQ(level(d) >> 16, 16384);
    const std::int32_t sustained = level(d);
    d.step();
    EXPECT_EQ(level(d), sustained);
    // Release: the distance to 0 shrinks by 32767 / 2^20 per frame; the marker clears.
    d.drive(env::kGate, 0);
    d.step();
    EXPECT_EQ(level(d), sustained - ((16384 * 32767) >> 4));
    EXPECT_EQ(d.state(1), 0);
    for (int k = 0; k < 5000; ++k) d.step();
    EXPECT_EQ(level(d) >> 16, 0);
    EXPECT_EQ(d.out(0), 0);
}

TEST(Envelope, GateEdgesSwitchStageFromThePresentLevel) {
    FastEnv d(0);
    d.drive(env::kGate, 1);
    for (int k = 0; k < 3; ++k) d.step();
    ASSERT_EQ(level(d), 3 * kStep);
    // Low during the attack: release from 805281792 (e = 12287) at once.
    d.drive(env::kGate, -1);
    d.step();
    EXPECT_EQ(level(d), 805281792 - ((12287 * 32767) >> 4));
    // High again during the release: the attack resumes from there, not from 0.
    const std::int32_t released = level(d);
    d.drive(env::kGate, 5);
    d.step();
    EXPECT_EQ(level(d), released + kStep);
    // Once at the top the marker equals the largest gate, so even that gate decays.
    d.drive(env::kGate, kIntMax);
    while (d.state(1) == 0) d.step();
    d.step();
    EXPECT_LT(level(d), kIntMax);
}

TEST(Envelope, GateIsHighAboveZero) {
    struct Case {
        std::int32_t gate;
        std::int32_t level;  // after one frame from a released level of 4 * kStep
    };
    const std::int32_t start = 4 * kStep;
    const std::int32_t released = start - ((16383 * 32767) >> 4);
    const Case cases[] = {{1, start + kStep}, {kIntMax, start + kStep}, {0, released}, {-1, released}, {kIntMin, released}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        FastEnv d(0);
        d.module().state[0] = start;
        d.drive(env::kGate, c.gate);
        d.step();
        EXPECT_EQ(level(d), c.level);
    }
}

TEST(Envelope, SlowestTimesHoldTheLevel) {
    // A at 32767: the level never rises.
    FastEnv a(16384);
    a.set(env::kA, 32767);
    a.drive(env::kGate, 1);
    for (int k = 0; k < 100; ++k) a.step();
    EXPECT_EQ(level(a), 0);
    // D at 32767: the level stays at the top while the gate is high.
    FastEnv d(0);
    d.set(env::kD, 40000);
    d.drive(env::kGate, 1);
    for (int k = 0; k < 1000; ++k) d.step();
    EXPECT_EQ(level(d), kIntMax);
    // R at 32767: it holds after the gate goes low.
    d.set(env::kR, 32767);
    d.drive(env::kGate, 0);
    for (int k = 0; k < 1000; ++k) d.step();
    EXPECT_EQ(level(d), kIntMax);
}

TEST(Envelope, RaisedSustainIsApproachedFromBelowAtTheDecayRate) {
    FastEnv d(8000);
    d.drive(env::kGate, 1);
    for (int k = 0; k < 3000; ++k) d.step();
    ASSERT_EQ(level(d) >> 16, 8000);
    const std::int32_t before = level(d);
    d.set(env::kS, 20000);
    d.step();
    EXPECT_EQ(level(d), before + ((12000 * 32767) >> 4));
    for (int k = 0; k < 3000; ++k) d.step();
    EXPECT_EQ(level(d) >> 16, 20000);
    // The sustain level is clamped: above 32767 it is the top, below 0 it is 0.
    d.drive(3, 40000);  // "S" input adds to the control
    for (int k = 0; k < 3000; ++k) d.step();
    EXPECT_EQ(level(d) >> 16, 32767);
    d.drive(3, -100000);
    for (int k = 0; k < 3000; ++k) d.step();
    EXPECT_EQ(level(d) >> 16, 0);
}

TEST(Envelope, AmountScalesAndInverts) {
    struct Case {
        const char* name;
        std::int32_t amount, mod, out;  // at the top of the envelope
    };
    const Case cases[] = {
        {"Amount 32767", 32767, 0, 32766},
        {"Amount -32768 inverts", -32768, 0, -32767},
        {"Mod adds, limited to 32767", 30000, 10000, 32766},
        {"Mod adds, limited to -32768", -30000, -10000, -32767},
        {"half", 16384, 0, 16383},
        {"none", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FastEnv d(32767);
        d.set(env::kAmount, c.amount);
        d.drive(env::kMod, c.mod);
        d.drive(env::kGate, 1);
        for (int k = 0; k < 12; ++k) d.step();
        EXPECT_EQ(d.out(0), c.out);
    }
}

TEST(Envelope, GateUnconnectedOutputsZeroAndResetRestartsFromZero) {
    FastEnv idle(32767);
    for (int k = 0; k < 20; ++k) idle.step();
    EXPECT_EQ(idle.out(0), 0);

    FastEnv d(32767);
    d.drive(env::kGate, 1);
    for (int k = 0; k < 20; ++k) d.step();
    d.rig.table().resetModules();  // clears the source's outputs too
    EXPECT_EQ(d.out(0), 0);
    d.drive(env::kGate, 1);
    d.step();
    EXPECT_EQ(level(d), kStep);
}

TEST(Ahd, OutputsZeroWhateverIsConnected) {
    Wired d = drivenModule(kTypeAhd, ahd::kInputCount);
    for (int k = 0; k < 8; ++k) d.drive(k, 20000);
    for (int k = 0; k < 10; ++k) d.step();
    EXPECT_EQ(d.out(0), 0);
}

TEST(SampleHold, SamplesOnRisingEdgesOnly) {
    Wired d = drivenModule(kTypeSampleHold, sampleHold::kInputCount);
    // A trigger already high on the first frame is an edge; one that stays high takes one
    // sample; the output holds while "In" changes.
    const std::int32_t trig[] = {7, 7, 0, 5, 5, -3, 1, 1, 0, 1};
    const std::int32_t in[] = {11, 20, 30, 40, 50, 60, kIntMin, 80, 90, kIntMax};
    const std::int32_t out[] = {11, 11, 11, 40, 40, 40, kIntMin, kIntMin, kIntMin, kIntMax};
    for (int k = 0; k < 10; ++k) {
        d.drive(0, in[k]);
        d.drive(2, trig[k]);
        d.step();
        EXPECT_EQ(d.out(0), out[k]) << "frame " << k;
    }
}

TEST(Glide, MovesTowardTheInput) {
    Wired d = drivenModule(kTypeGlide, glide::kInputCount);
    d.drive(0, 32767);
    // Speed 0 with nothing at "Spd": the output stays where it is.
    for (int k = 0; k < 10; ++k) d.step();
    EXPECT_EQ(d.out(0), 0);
    // Speed 32767: 32767 * 32767 >> 16 = 16383, then (1073676289 + 16384 * 32767) >> 16.
    d.set(0, 32767);
    EXPECT_EQ(d.trace(0, 2), (std::vector<std::int32_t>{16383, 24574}));
    // A negative speed sum stops it again.
    d.drive(1, -40000);
    EXPECT_EQ(d.trace(0, 3), (std::vector<std::int32_t>{24574, 24574, 24574}));
}

// Index of the first pitch value whose delay, pitchTable[v] >> 5, is n samples.
std::int32_t delayControl(const EngineTables& t, std::int32_t n) {
    if (n == 0) return 0;
    std::int32_t v = 1;
    while ((t.pitch[static_cast<std::size_t>(v)] >> 5) < static_cast<std::uint32_t>(n)) ++v;
    return v;
}

// '#' is high (32767 for the outputs), '.' is 0.
std::string asMarks(const std::vector<std::int32_t>& values) {
    std::string s;
    for (std::int32_t v : values) s += v == 32767 ? '#' : (v == 0 ? '.' : '?');
    return s;
}

TEST(Trig, DelayedGateAndOneShot) {
    struct Case {
        const char* name;
        std::int32_t on, off;  // in samples
        bool fromInputs;       // the delays come from "T-on"/"T-off" instead of the knobs
        const char* gate;
        const char* gateOut;
        const char* shot;
    };
    const Case cases[] = {
        {"delays 0: the gate passes, one-sample pulses", 0, 0, false,
         "#..##.#...", "#..##.#...", "#..#..#..."},
        {"on 2, off 1", 2, 1, false, "######....", "..#####...", "..##......"},
        {"delays from the inputs", 2, 1, true, "######....", "..#####...", "..##......"},
        {"pulse length does not follow the gate", 0, 2, false, "#######...", "#########.", "###......."},
        {"gate shorter than the on-delay: the pulse still fires", 3, 1, false, "##........", "..........",
         "...##....."},
        {"a new edge ends a running pulse and restarts the countdowns", 1, 3, false, "#.#.........",
         "............", ".#.####....."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired d = drivenModule(kTypeTrig, trig::kInputCount);
        const EngineTables& t = d.rig.synth.tables();
        d.set(0, 0);
        if (c.fromInputs) {
            d.drive(0, delayControl(t, c.on));
            d.drive(1, delayControl(t, c.off));
        } else {
            d.set(0, delayControl(t, c.on));
            d.set(2, delayControl(t, c.off));
        }
        std::vector<std::int32_t> gateOut, shot;
        for (const char* g = c.gate; *g != '\0'; ++g) {
            d.drive(3, *g == '#' ? 1 : 0);
            d.step();
            gateOut.push_back(d.out(0));
            shot.push_back(d.out(1));
        }
        EXPECT_EQ(asMarks(gateOut), c.gateOut);
        EXPECT_EQ(asMarks(shot), c.shot);
    }
}

TEST(Trig, LongestDelayAndWrappingDelaySum) {
    // Knob at 2^31 - 1: pitchTable[32767] >> 5 = 8388352 samples, counted down per frame.
    Wired d = drivenModule(kTypeTrig, trig::kInputCount);
    d.set(0, kIntMax);
    d.drive(3, 1);
    for (int k = 0; k < 100; ++k) d.step();
    EXPECT_EQ(d.state(0), 8388352 - 100);
    EXPECT_EQ(d.state(1), 8388352 + 1 - 100);
    EXPECT_EQ(d.out(0), 0);
    // Input 2^31 - 1 plus knob 1 wraps negative: no delay at all.
    Wired w = drivenModule(kTypeTrig, trig::kInputCount);
    w.drive(0, kIntMax);
    w.set(0, 1);
    w.drive(3, 1);
    w.step();
    EXPECT_EQ(w.out(0), 32767);
    EXPECT_EQ(w.out(1), 32767);
}

TEST(Trig, InputFromItsOwnOutputReadsThePreviousFrame) {
    // "T-off" wired to its own one-shot: when the pulse starts, the input still reads the
    // 0 of the previous frame, so T-off is n(-30000) = 0 and the pulse lasts one frame
    // (reading the new 32767 would give n(2767) + 1 = 360 frames).
    Wired d = drivenModule(kTypeTrig, trig::kInputCount);
    d.rig.connect(d.unit, 1, d.sourceOf(0), 1);  // disconnect from the source
    d.rig.connect(d.unit, 1, d.unit, 1);
    d.set(2, -30000);
    d.drive(3, 1);
    EXPECT_EQ(asMarks(d.trace(1, 5)), "#....");
}

// The same formulas written plainly, for the frame-by-frame comparison.
void modelEnv(const EngineTables& t, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    auto sum = [](std::int32_t a, std::int32_t b) { return w32(std::int64_t{a} + b); };
    const std::int32_t e = test::modelEnvelope(t, s.st[0], s.st[1], i[7], sum(i[1], c[1]), sum(i[2], c[3]),
                                               sum(i[3], c[5]), sum(i[4], c[7]));
    s.out[0] = mul32(e, lim(sum(i[0], c[6]), -32768, 32767)) >> 15;
}

void modelSampleHold(const EngineTables&, ModelState& s, const ModelInputs& i, const ModelControls&) {
    if (i[2] > 0 && s.st[7] <= 0) s.out[0] = i[0];
    s.st[7] = i[2];
}

void modelGlide(const EngineTables& t, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    const std::int32_t k = gainOf(t, w32(std::int64_t{i[1]} + c[0]));
    s.st[0] = w32(std::int64_t{s.st[0]} + mul32(std::int64_t{i[0]} - s.out[0], k));
    s.out[0] = s.st[0] >> 16;
}

void modelTrig(const EngineTables& t, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    auto n = [&t](std::int64_t v) { return static_cast<std::int32_t>(test::pitchOf(t, w32(v)) >> 5); };
    auto& st = s.st;
    auto& out = s.out;
    if (i[3] > 0 && st[7] <= 0) {
        st[7] = 32767;
        st[0] = n(std::int64_t{i[0]} + c[0]);
        st[1] = st[0] + 1;
        out[1] = 0;
    } else if (i[3] <= 0 && st[7] > 0) {
        st[7] = 0;
        st[0] = n(std::int64_t{i[1]} + c[2]);
    }
    if (st[0] > 0) --st[0];
    else out[0] = st[7];
    if (st[1] > 0 && --st[1] == 0) {
        if (out[1] > 0) {
            out[1] = 0;
        } else {
            out[1] = 32767;
            st[1] = n(std::int64_t{i[1]} + c[2]) + 1;
        }
    }
}

TEST(Envelopes, MatchPlainModelsUnderFullRangeInputs) {
    struct Case {
        const char* name;
        int type, inputs, outputs;
        test::ModelStep model;
    };
    const Case cases[] = {
        {"ENV", kTypeEnv, 8, 1, modelEnv},
        {"S/H", kTypeSampleHold, 3, 1, modelSampleHold},
        {"GLI", kTypeGlide, 2, 1, modelGlide},
        {"TRIG", kTypeTrig, 4, 2, modelTrig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectMatchesModel(c.type, c.inputs, c.outputs, c.model, 40000, 2000u + static_cast<unsigned>(c.type));
    }
}

}  // namespace
}  // namespace ww
