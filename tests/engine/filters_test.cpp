// Filters and amplifiers: hand-worked first samples of every type, the clamps, and a
// frame-by-frame comparison with plain models under full-range and overflowing inputs.
#include "engine/filters.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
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

// The envelope ECF test expects exactly this level in state word 0 after one gated frame. Nine
// such steps pass the 32-bit maximum (eight give 2147418112), which is why the ECA tests step nine
// frames to reach the top.
constexpr std::int32_t kAttack0 = 268427264;  // pitchTable[32767]: the attack step at A = 0

using Settings = std::vector<std::pair<int, std::int32_t>>;  // (slot, value)

// Inputs are driven first, then controls are set, each in listed order. A later pair for a slot
// already listed is therefore applied after the earlier one, which matters when a case's own
// controls are joined to shared ones.
void apply(Wired& d, const Settings& inputs, const Settings& controls) {
    for (auto [k, v] : inputs) d.drive(k, v);
    for (auto [k, v] : controls) d.set(k, v);
}

// With zero inputs every pole sees (0 - 0) * f, so nothing can leave zero whatever the cutoff,
// resonance or feedback. Outputs and state words must all stay 0 over 64 frames, including under
// the negative and oversized controls.
TEST(Filters, UnconnectedFiltersStaySilent) {
    const std::pair<int, Settings> cases[] = {
        {kTypeObVcf, {{0, 21000}, {1, 21000}}},
        {kTypeMmf, {{0, -5000}, {2, 21000}, {3, 32767}}},  // negative cutoff: coefficient 20
        {kTypeXyz, {{0, 21000}, {2, 21000}, {3, -40000}, {4, 21000}}},
    };
    for (const auto& [type, controls] : cases) {
        SCOPED_TRACE(type);
        // A second argument of 0 here, against the type's full input count in the hand-worked
        // tests, keeps the driven slots away from the module.
        Wired d = drivenModule(type, 0);
        apply(d, {}, controls);
        for (int frame = 0; frame < 64; ++frame) d.step();
        for (int k = 0; k < kNumOutputs; ++k) EXPECT_EQ(d.out(k), 0) << "output " << k;
        for (int k = 0; k < kNumStateWords; ++k) EXPECT_EQ(d.state(k), 0) << "state " << k;
    }
}

// Outputs HP, BP, LP (2, 1, 0) after each frame.
struct ObCase {
    const char* name;
    Settings inputs;
    Settings controls;
    // One HP, BP, LP triple per frame, checked in order; the vector's length sets how many frames
    // each case steps.
    std::vector<std::array<std::int32_t, 3>> hpBpLp;
};

TEST(Filters, ObVcfHandWorkedFrames) {
    const ObCase cases[] = {
        // u = 10000; BP = 10000 * 16384 >> 15; the next u subtracts 4 * LP.
        {"half cutoff, no resonance", {{0, 10000}}, {{0, 16384}}, {{10000, 5000, 2500}, {0, 2500, 2500}, {0, 1250, 1875}}},
        // The second u adds BP * 8192 >> 13 = BP.
        {"resonance 8192", {{0, 10000}}, {{0, 16384}, {1, 8192}}, {{10000, 5000, 2500}, {5000, 5000, 3750}}},
        {"cutoff and resonance from inputs", {{0, 10000}, {4, 10000}, {5, 6384}, {6, 8192}}, {{0, 0}, {1, 0}},
         {{10000, 5000, 2500}, {5000, 5000, 3750}}},
        {"the three inputs add", {{0, 4000}, {1, 5000}, {2, 1000}}, {{0, 16384}}, {{10000, 5000, 2500}}},
        // 32767 * 21000 >> 15 = 20999; 20999 * 21000 >> 15 = 13457.
        {"cutoff sum above 21000 acts as 21000", {{0, 32767}, {4, 30000}}, {{0, 40000}}, {{32767, 20999, 13457}}},
        {"negative cutoff freezes the stages", {{0, 32767}}, {{0, -1}}, {{32767, 0, 0}, {32767, 0, 0}}},
        {"input sum limited to 16 bits", {{0, 32767}, {1, 32767}, {2, 32767}}, {{0, 0}}, {{32767, 0, 0}}},
        {"negative limit", {{0, -32768}, {1, -1}}, {{0, 0}}, {{-32768, 0, 0}}},
        // (-1 * 1) >> 15 is -1, not 0: the stages step down, never up, on a remainder.
        {"shift rounds toward minus infinity", {{0, -1}}, {{0, 1}}, {{-1, -1, -1}}},
        {"positive remainder stays put", {{0, 1}}, {{0, 1}}, {{1, 0, 0}}},
        // The input sum wraps: (2^31 - 1) + 1 is -2^31 in 32 bits, then limited.
        {"wrapping input sum", {{0, kIntMax}, {1, 1}}, {{0, 0}}, {{-32768, 0, 0}}},
    };
    for (const ObCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh module, so state from one case never carries into the
        // next.
        Wired d = drivenModule(kTypeObVcf, obvcf::kInputCount);
        apply(d, c.inputs, c.controls);
        for (std::size_t frame = 0; frame < c.hpBpLp.size(); ++frame) {
            d.step();
            // Outputs are read as 2, 1, 0 to line up with the HP, BP, LP order of each expected
            // triple.
            EXPECT_EQ((std::array{d.out(2), d.out(1), d.out(0)}), c.hpBpLp[frame]) << "frame " << frame;
        }
    }
}

// MMF: the halved input through four stages with f = cutoff + 20.
TEST(Filters, MmfHandWorkedFrame) {
    struct Case {
        const char* name;
        Settings inputs, controls;
        // State word 0 is the first stage, which has no output of its own. Outputs 0 to 4 follow
        // it.
        std::array<std::int32_t, 6> stage1AndOutputs;  // st[0], L12, L18, L24, BP, HP
    };
    const Case cases[] = {
        // x = 5000, f = 16384: 2500, 1250, 625, 312; BP = 2500 - 312; HP = 5000 - 1250.
        {"cutoff 16364 plus 20", {{0, 10000}}, {{0, 16364}}, {2500, 1250, 625, 312, 2188, 3750}},
        {"cutoff from the Frq inputs", {{0, 10000}, {4, 16000}, {5, 364}}, {{0, 0}}, {2500, 1250, 625, 312, 2188, 3750}},
        // Negative cutoff: f = 20. x = 16383; 16383 * 20 >> 15 = 9.
        {"negative cutoff leaves 20", {{0, 32767}}, {{0, -5000}}, {9, 0, 0, 0, 9, 16383}},
        // -3 >> 1 = -2 (not -1); each stage then steps to -1.
        {"halving rounds toward minus infinity", {{0, -3}}, {{0, -5000}}, {-1, -1, -1, -1, 0, -1}},
        // x = 98301 >> 1 = 49150: u is limited to 32767 and so is HP's x.
        {"large input sum", {{0, 32767}, {1, 32767}, {2, 32767}}, {{0, 21000}}, {21019, 13483, 8649, 5548, 15471, 19284}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired d = drivenModule(kTypeMmf, mmf::kInputCount);
        apply(d, c.inputs, c.controls);
        // Only the first frame is checked: the feedback and resonance terms read outputs that are
        // still 0, so the cutoff arithmetic alone decides the values.
        d.step();
        EXPECT_EQ((std::array{d.state(0), d.out(0), d.out(1), d.out(2), d.out(3), d.out(4)}), c.stage1AndOutputs);
    }
}

// Feedback 0, -1 and the most negative value must give identical traces, matching the model's
// clamp of the feedback control to 0..32767.
TEST(Filters, MmfNegativeFeedbackActsAsZero) {
    std::vector<std::int32_t> traces[3];
    const std::int32_t feedback[3] = {0, -1, kIntMin};
    for (int i = 0; i < 3; ++i) {
        Wired d = drivenModule(kTypeMmf, mmf::kInputCount);
        apply(d, {{0, 20000}, {1, -3000}}, {{0, 9000}, {2, 15000}, {3, feedback[i]}});
        // Each trace comes from a fresh module with the same inputs, so the feedback control is
        // the only difference between them.
        traces[i] = d.trace(0, 200);
    }
    EXPECT_EQ(traces[1], traces[0]);
    EXPECT_EQ(traces[2], traces[0]);
    // With feedback 16384 the trace must differ. This shows the feedback path is active under
    // these settings, so the equalities above are not trivially true.
    Wired fed = drivenModule(kTypeMmf, mmf::kInputCount);
    apply(fed, {{0, 20000}, {1, -3000}}, {{0, 9000}, {2, 15000}, {3, 16384}});
    EXPECT_NE(fed.trace(0, 200), traces[0]);
}

TEST(Filters, XyzHandWorkedFrame) {
    struct Case {
        const char* name;
        Settings inputs, controls;
        // Four stage states, then outputs 0 to 5. L12, L18 and L24 copy stages 1 to 3; BP is stage
        // 0 minus stage 2, L+H is stage 1 minus stage 3, and HPF is the limited x minus stage 1.
        std::array<std::int32_t, 10> stagesAndOutputs;  // st[0..3], L12, L18, L24, BP, L+H, HPF
    };
    const Case cases[] = {
        // f1 = 16384 for the first two stages; Spread -16364 leaves f2 = 20 for the last two.
        {"spread moves the last two stages only", {{0, 10000}}, {{0, 16364}, {3, -16364}},
         {5000, 2500, 1, 0, 2500, 1, 0, 4999, 2500, 7500}},
        {"negative cutoff leaves 20", {{0, 32767}}, {{0, -100}}, {19, 0, 0, 0, 0, 0, 0, 19, 0, 32767}},
        // x is not halved: 3 * 20000 = 60000 is limited only in u and in HPF.
        {"large input sum", {{0, 20000}, {1, 20000}, {2, 20000}}, {{0, 21000}, {3, 21000}},
         {21019, 13483, 8649, 5548, 13483, 8649, 5548, 12370, 7935, 19284}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired d = drivenModule(kTypeXyz, xyz::kInputCount);
        apply(d, c.inputs, c.controls);
        d.step();
        EXPECT_EQ((std::array{d.state(0), d.state(1), d.state(2), d.state(3), d.out(0), d.out(1), d.out(2), d.out(3), d.out(4),
                              d.out(5)}),
                  c.stagesAndOutputs);
    }
}

TEST(Filters, VcaGain) {
    struct Case {
        const char* name;
        Settings inputs;
        std::int32_t gain;
        std::int32_t out;
    };
    // Input slots 0, 1 and 2 are the signal, the exponential gain added before the table lookup,
    // and the linear gain added after it. The output is the signal times the gain, shifted right
    // by 13, with no limit. For example, 10000 * 1075 >> 13 = 1312.
    const Case cases[] = {
        {"nothing connected", {}, 0, 0},
        {"input at gain 0", {{0, 10000}}, 0, 0},
        {"gain above 32767 is 32767: almost 4x, not limited", {{0, 10000}}, 40000, 39998},
        {"Exp adds to Gain", {{0, 10000}, {1, 30000}}, 10000, 39998},
        {"gainTable[22000] = 1075", {{0, 10000}}, 22000, 1312},
        {"Lin 8192 is unity", {{0, 10000}, {2, 8192}}, 0, 10000},
        {"Lin 8192, negative input", {{0, -10000}, {2, 8192}}, 0, -10000},
        {"Lin limited to 32767", {{0, 10000}, {2, 40000}}, 0, 39998},
        {"negative total gain is silence, not inversion", {{0, 10000}, {2, -2000}}, 22000, 0},
        {"shift rounds toward minus infinity", {{0, -1}}, 1, -1},
        // (2^31 - 1) * 32767 wraps to 2147450881; >> 13 = 262140.
        {"product wraps", {{0, kIntMax}}, 32767, 262140},
        // 2^31 - 1 + 1 wraps to -2^31: the lookup gives 0.
        {"exponential sum wraps", {{0, 10000}, {1, kIntMax}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired d = drivenModule(kTypeVca, vca::kInputCount);
        // Each case's gain goes to control slot 0.
        apply(d, c.inputs, {{0, c.gain}});
        d.step();
        EXPECT_EQ(d.out(0), c.out);
    }
}

TEST(Filters, EcfWithoutGateIsTheObFilterBehindAMixer) {
    // Gate unconnected: the envelope stays 0, so EnvMod and "Mod" change nothing and the
    // cutoff is Cutoff plus the Frq inputs; Lev 1 at 8192 passes In1 unchanged.
    Wired d = drivenModule(kTypeEcf, ecf::kGate);
    // Frq inputs 6000 + 384 plus Cutoff 10000 give f = 16384 and q = 0. The mixer gives 10000 *
    // 8192 >> 13 = 10000, the same start as the first ObVcf case, so the same three frames are
    // expected.
    apply(d, {{0, 10000}, {3, 9000}, {4, 6000}, {5, 384}}, {{0, 8192}, {6, 32767}, {8, 10000}, {9, 0}});
    const std::array<std::int32_t, 3> expected[] = {{10000, 5000, 2500}, {0, 2500, 2500}, {0, 1250, 1875}};
    for (const auto& e : expected) {
        d.step();
        EXPECT_EQ((std::array{d.out(2), d.out(1), d.out(0)}), e);
    }
    // State word 0 holds the envelope level, which never leaves 0 without a gate.
    EXPECT_EQ(d.state(0), 0);
}

// No cutoff is set, so f = 0: BP and LP cannot move, LP's -4 * LP term stays 0, and HP equals the
// limited mixer sum.
TEST(Filters, EcfMixer) {
    struct Case {
        const char* name;
        Settings inputs, controls;
        std::int32_t hp;  // with the cutoff frozen, HP is the mixer's output
    };
    const Case cases[] = {
        // (10000 * 16384 + 1000 * 8192 - 8000 * 4096) >> 13 = 17000.
        {"levels", {{0, 10000}, {1, 1000}, {2, -8000}}, {{0, 16384}, {2, 8192}, {4, 4096}}, 17000},
        {"limited high", {{0, 32767}}, {{0, 32767}}, 32767},
        {"limited low", {{1, -32768}}, {{2, 32767}}, -32768},
        {"shift rounds toward minus infinity", {{2, -1}}, {{4, 1}}, -1},
        // 65536 * 65536 wraps to 0 in 32 bits.
        {"products wrap", {{0, 65536}}, {{0, 65536}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired d = drivenModule(kTypeEcf, ecf::kGate);
        apply(d, c.inputs, c.controls);
        d.step();
        EXPECT_EQ(d.out(2), c.hp);
        EXPECT_EQ(d.out(1), 0);
    }
}

TEST(Filters, EcfEnvelopeOpensTheCutoffInTheSameFrame) {
    // Gate high, A = 0: after one frame e = 268427264 >> 16 = 4095, so f = 4095 * 32767 >> 15
    // = 4094 from EnvMod (here from the "Mod" input), BP = 10000 * 4094 >> 15 = 1249 and
    // LP = 1249 * 4094 >> 15 = 156.
    Wired d = drivenModule(kTypeEcf, ecf::kInputCount);
    // Input 3 gives the envelope amount of 32767 with the EnvMod control left at 0, and input 7 is
    // the gate. Control 5, the S argument of the envelope, is set to 32767.
    apply(d, {{0, 10000}, {3, 32767}, {7, 1}}, {{0, 8192}, {5, 32767}});
    d.step();
    // After one frame the level equals exactly one attack step at A = 0.
    EXPECT_EQ(d.state(0), kAttack0);
    EXPECT_EQ((std::array{d.out(2), d.out(1), d.out(0)}), (std::array<std::int32_t, 3>{10000, 1249, 156}));
}

TEST(Filters, EcaEnvelopeScalesTheMixer) {
    struct Case {
        const char* name;
        Settings inputs, controls;
        std::int32_t out;  // after nine frames: the envelope is at the top with A = 0, D = 32767
    };
    // Control slots 1, 3 and 5 are passed to the envelope as A, D and S. With S at 0, D = 32767 is
    // what keeps the level at the top.
    const Settings full = {{1, 0}, {3, 32767}, {5, 0}};  // A = 0, D holds the top
    // The shared envelope controls are appended after a case's own, so they are applied last. A
    // case that needs a different A, such as the A input case, lists all its controls itself
    // rather than use this.
    auto with = [&full](Settings more) {
        more.insert(more.end(), full.begin(), full.end());
        return more;
    };
    const Case cases[] = {
        {"gate unconnected", {{0, 10000}}, with({{0, 8192}, {6, 8192}}), 0},
        // ((32767 * 8192) >> 15) * 10000 >> 12 = 8191 * 10000 >> 12 = 19997: just under 2x.
        {"full envelope, Volume 8192", {{0, 10000}, {7, 1}}, with({{0, 8192}, {6, 8192}}), 19997},
        {"Vol input adds to Volume", {{0, 10000}, {3, 4192}, {7, 1}}, with({{0, 8192}, {6, 4000}}), 19997},
        {"limited high", {{0, 32767}, {7, 1}}, with({{0, 8192}, {6, 32767}}), 32767},
        {"limited low", {{0, -32768}, {7, 1}}, with({{0, 8192}, {6, 32767}}), -32768},
        {"volume sum limited to 16 bits", {{0, 10000}, {3, 40000}, {7, 1}}, with({{0, 8192}, {6, 40000}}), 32767},
        // (32767 * -8192) >> 15 = -8192: the shift rounds down, so -8192 * 10000 >> 12.
        {"negative volume inverts", {{0, 10000}, {7, 1}}, with({{0, 8192}, {6, -8192}}), -20000},
        // A = 32767 from the control, -32767 from the input: the attack runs at full speed.
        {"A input adds to A", {{0, 10000}, {4, -32767}, {7, 1}}, {{0, 8192}, {1, 32767}, {3, 32767}, {6, 8192}}, 19997},
        // -2^31 + 10 - 20 wraps to 2^31 - 10: 32767 minus that is negative, so the level stays 0.
        {"A sum wraps", {{0, 10000}, {4, kIntMin + 10}, {7, 1}}, {{0, 8192}, {1, -20}, {3, 32767}, {6, 8192}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired d = drivenModule(kTypeEca, eca::kInputCount);
        apply(d, c.inputs, c.controls);
        // Nine frames: eight attack steps of 268427264 stay under 2^31 - 1, and the ninth reaches
        // the top.
        for (int frame = 0; frame < 9; ++frame) d.step();
        EXPECT_EQ(d.out(0), c.out);
    }
}

TEST(Filters, EcaDecayAndReleaseInputsAddToTheirControls) {
    // The top is reached on frame 9; on frame 10, with D = 32767 + (-32767) = 0, the first
    // decay step toward S = 0 takes (32767 * 32767) >> 4 = 67104768 off the level.
    Wired d = drivenModule(kTypeEca, eca::kInputCount);
    // Input 5 cancels D to 0 for the decay, and input 7 holds the gate. A = 0 and R = 32767 come
    // from the controls.
    apply(d, {{5, -32767}, {7, 1}}, {{1, 0}, {3, 32767}, {5, 0}, {7, 32767}});
    for (int frame = 0; frame < 10; ++frame) d.step();
    EXPECT_EQ(d.state(0), kIntMax - 67104768);
    // Gate low with R = 32767 + "R" -32767: the release runs at its fastest rate too.
    const std::int32_t level = d.state(0);
    // The gate goes low and the R input cancels R to 0 in the same frame. The release step is
    // therefore the top 16 bits of the level times 32767, shifted right by 4.
    d.drive(7, 0);
    d.drive(6, -32767);
    d.step();
    EXPECT_EQ(d.state(0), level - (((level >> 16) * 32767) >> 4));
    EXPECT_EQ(d.state(1), 0);
}

// The same formulas written plainly, for the frame-by-frame comparison.
void pole(std::int32_t& stage, std::int32_t x, std::int32_t f) {
    // The one-pole step moves the stage toward x by (x - stage) * f >> 15, with the difference
    // taken in 64 bits before the 32-bit product and wrapped sum. For example, stage 0, x 5000 and
    // f 16384 give 2500. A negative remainder steps down by one, as -1 >> 15 = -1.
    stage = w32(stage + std::int64_t{mul32(std::int64_t{x} - stage, f) >> 15});
}

void modelObLoop(ModelState& s, std::int32_t x, std::int32_t f, std::int32_t q) {
    auto& o = s.out;
    // Output 2 (HP) is x plus BP * q >> 13, minus 4 * LP, limited to 16 bits, so q = 8192 feeds BP
    // back at unity. BP and LP are then updated in that order: LP's pole reads the BP just
    // computed in this frame.
    o[2] = lim(w32(std::int64_t{x} + (mul32(o[1], q) >> 13) - 4LL * o[0]), -32768, 32767);
    pole(o[1], o[2], f);
    pole(o[0], o[1], f);
}

std::int32_t modelMixer(const ModelInputs& i, const ModelControls& c) {
    // The three inputs are scaled by the levels in control slots 0, 2 and 4 and summed in 64 bits.
    // The sum is wrapped to 32 bits, shifted right by 13 so that 8192 is unity, and then limited.
    return lim(w32(std::int64_t{mul32(i[0], c[0])} + mul32(i[1], c[2]) + mul32(i[2], c[4])) >> 13, -32768, 32767);
}

void modelObVcf(const EngineTables&, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    // Cutoff and resonance are each clamped to 0..21000 after their wrapped sums, so a negative
    // total freezes the poles.
    const std::int32_t f = lim(w32(std::int64_t{i[4]} + i[5] + c[0]), 0, 21000);
    const std::int32_t q = lim(w32(std::int64_t{i[6]} + c[1]), 0, 21000);
    modelObLoop(s, w32(std::int64_t{i[0]} + i[1] + i[2]), f, q);
}

void modelMmf(const EngineTables&, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    auto& o = s.out;
    // Negative feedback is clamped to 0 before it multiplies anything.
    const std::int32_t g = lim(c[3], 0, 32767);
    // Feedback from L12 (output 0) is taken off before the whole sum is halved. The signed shift
    // rounds down, so -3 becomes -2.
    const std::int32_t x = w32(std::int64_t{i[0]} + i[1] + i[2] - (mul32(o[0], g) >> 14)) >> 1;
    // The +20 comes after the clamp, so even a negative cutoff leaves a coefficient of 20.
    const std::int32_t f = lim(w32(std::int64_t{i[4]} + i[5] + c[0]), 0, 21000) + 20;
    const std::int32_t q = lim(w32(std::int64_t{i[6]} + c[2]), 0, 21000);
    // Resonance feeds back BP (output 3) shifted right by 14, where OBVCF and XYZ shift by 13.
    const std::int32_t u = lim(w32(std::int64_t{x} + (mul32(o[3], q) >> 14)), -32768, 32767);
    pole(s.st[0], u, f);
    pole(o[0], s.st[0], f);
    pole(o[1], o[0], f);
    pole(o[2], o[1], f);
    o[3] = w32(std::int64_t{s.st[0]} - o[2]);
    // HP uses the halved x limited to 16 bits, not the limited u that fed the stages.
    o[4] = w32(std::int64_t{lim(x, -32768, 32767)} - o[0]);
}

void modelXyz(const EngineTables&, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    auto& o = s.out;
    auto& st = s.st;
    const std::int32_t g = lim(c[4], 0, 21000);
    // XYZ's feedback of L+H (output 4) is added, clamped to 0..21000, and the input sum is not
    // halved.
    const std::int32_t x = w32(std::int64_t{i[0]} + i[1] + i[2] + (mul32(g, o[4]) >> 13));
    const std::int32_t cut = w32(std::int64_t{i[4]} + i[5] + c[0]);
    const std::int32_t f1 = lim(cut, 0, 21000) + 20;
    // Spread is added to the unclamped cutoff sum before its own clamp, so only the last two
    // stages move with it.
    const std::int32_t f2 = lim(w32(std::int64_t{cut} + c[3]), 0, 21000) + 20;
    const std::int32_t q = lim(w32(std::int64_t{i[6]} + c[2]), 0, 21000);
    const std::int32_t u = lim(w32(std::int64_t{x} + (mul32(o[3], q) >> 13)), -32768, 32767);
    pole(st[0], u, f1);
    pole(st[1], st[0], f1);
    pole(st[2], st[1], f2);
    pole(st[3], st[2], f2);
    o[0] = st[1];
    o[1] = st[2];
    o[2] = st[3];
    o[3] = w32(std::int64_t{st[0]} - st[2]);
    o[4] = w32(std::int64_t{st[1]} - st[3]);
    o[5] = w32(std::int64_t{lim(x, -32768, 32767)} - st[1]);
}

void modelVca(const EngineTables& t, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    // The exponential input and the gain control are summed before the table lookup. The linear
    // input is added after it, then the total is clamped to 0..32767, so a negative total is
    // silence.
    const std::int32_t g = lim(w32(std::int64_t{gainOf(t, w32(std::int64_t{i[1]} + c[0]))} + i[2]), 0, 32767);
    s.out[0] = mul32(i[0], g) >> 13;
}

void modelEcf(const EngineTables& t, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    // The envelope is advanced before the cutoff is formed, which is why the cutoff opens in the
    // frame the gate arrives.
    const std::int32_t e = test::modelEnvelope(t, s.st[0], s.st[1], i[7], c[1], c[3], c[5], c[7]);
    const std::int32_t v = lim(w32(std::int64_t{i[3]} + c[6]), -32768, 32767);
    // The envelope term is e * v >> 15, so e = 4095 and v = 32767 give 4094.
    const std::int32_t f = lim(w32(std::int64_t{mul32(e, v) >> 15} + i[5] + i[4] + c[8]), 0, 21000);
    const std::int32_t q = lim(w32(std::int64_t{i[6]} + c[9]), 0, 21000);
    modelObLoop(s, modelMixer(i, c), f, q);
}

void modelEca(const EngineTables& t, ModelState& s, const ModelInputs& i, const ModelControls& c) {
    // A, D and R each add their input (slots 4, 5 and 6) to their control before the envelope
    // reads them; S has no input.
    const std::int32_t e = test::modelEnvelope(t, s.st[0], s.st[1], i[7], w32(std::int64_t{i[4]} + c[1]),
                                               w32(std::int64_t{i[5]} + c[3]), c[5], w32(std::int64_t{i[6]} + c[7]));
    const std::int32_t v = lim(w32(std::int64_t{i[3]} + c[6]), -32768, 32767);
    // The gain is e * v >> 15. The mixer output times that gain, shifted right by 12, is limited
    // to 16 bits, so a full envelope at v = 8192 gives just under 2x.
    s.out[0] = lim(mul32(mul32(e, v) >> 15, modelMixer(i, c)) >> 12, -32768, 32767);
}

TEST(Filters, MatchPlainModelsUnderFullRangeInputs) {
    struct Case {
        const char* name;
        int type, inputs, outputs;
        test::ModelStep model;
    };
    // The input counts include the gate at slot 7 for ECF and ECA. The output counts match the
    // outputs read by the hand-worked tests above.
    const Case cases[] = {
        {"OBVCF", kTypeObVcf, 7, 3, modelObVcf}, {"MMF", kTypeMmf, 7, 5, modelMmf},
        {"XYZ", kTypeXyz, 7, 6, modelXyz},       {"VCA", kTypeVca, 3, 1, modelVca},
        {"ECF", kTypeEcf, 8, 3, modelEcf},       {"ECA", kTypeEca, 8, 1, modelEca},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument differs for each type: 1000 plus the type number.
        test::expectMatchesModel(c.type, c.inputs, c.outputs, c.model, 40000, 1000u + static_cast<unsigned>(c.type));
    }
}

}  // namespace
}  // namespace ww
