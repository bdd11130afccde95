// Oscillators and noise sources, sample by sample. Expected values are worked from the
// pitch increments pitchTable[22000] = 8804235 and pitchTable[32767] = 2^28 - 8192, the
// sine rows and the noise sequence 0, 0, 0, 4309, 16138, -15219 (seeds 0, 1, 16805,
// 282441632, ...), not from the engine's own code.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "rig.h"
#include "patch/OscWaveform.h"

namespace ww {
namespace {

using test::Rig;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInc22000 = 8804235;
constexpr std::int32_t kIncTop = 268427264;

using enum OscWaveform;


int addOsc(Rig& r, OscWaveform waveform, std::int32_t freq, std::int32_t pwidth = 0, std::int32_t ampl = 32767) {
    const int slot = r.addBare(kTypeOsc);
    setKind(r[slot], oscKind(waveform));
    r.set(slot, 0, freq);
    r.set(slot, 2, pwidth);
    r.set(slot, 4, ampl);
    return slot;
}

TEST(Osc, FirstSamplesOfEachWaveformAtPitch22000) {
    // Phases n * 8804235 have ramps 134, 268, 403, 537; sineTable[134] = 420.
    struct Case {
        OscWaveform waveform;
        std::array<std::int32_t, 4> out;
    };
    const Case cases[] = {
        {Sine, {419, 840, 1264, 1685}},                 // (32767 * sine) >> 15
        {Triangle, {-32500, -32231, -31962, -31694}},   // tri = (p >> 15) - 32768, then scaled
        {Saw, {66, 200, 334, 469}},                     // ((0 + 134) / 2 * 32767) >> 15 = 66, ...
        {Inactive, {0, 0, 0, 0}},
        {Pulse, {0, 32767, 32767, 32767}},              // old ramp 0 is not above width 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        Rig r;
        const int osc = addOsc(r, c.waveform, 22000);
        const auto out = r.trace(osc, 0, 4);
        EXPECT_EQ(out, std::vector<std::int32_t>(c.out.begin(), c.out.end()));
    }
}

TEST(Osc, SawAndTriangleAcrossThePhaseWrap) {
    // At pitch 32767 frame 8 is the last with a positive phase (2^31 - 65536); frame 9
    // wraps to 2415845376 (ramp -28674): the saw averages 32767 and -28674 to 2046.
    Rig r;
    const int saw = addOsc(r, Saw, 32767);
    const int tri = addOsc(r, Triangle, 32767);
    std::vector<std::int32_t> sawOut, triOut;
    for (int f = 1; f <= 11; ++f) {
        r.step();
        if (f < 8) continue;
        sawOut.push_back(r[saw].outputs[0]);
        triOut.push_back(r[tri].outputs[0]);
    }
    EXPECT_EQ(sawOut, (std::vector<std::int32_t>{30718, 2045, -26626, -22530}));
    EXPECT_EQ(triOut, (std::vector<std::int32_t>{32765, 24577, 16385, 8193}));
}

TEST(Osc, SyncRestartsOnRisingEdgesOnly) {
    // Sync 0, 0, 1, 1 (held: no second restart), 0, 5, 0. Sine and triangle advance and
    // then restart; saw and pulse restart without advancing and average the old phase.
    const std::array<std::int32_t, 7> sync{0, 0, 1, 1, 0, 5, 0};
    const std::array<std::int32_t, 7> phase{kInc22000, 2 * kInc22000, 0, kInc22000, 2 * kInc22000, 0, kInc22000};
    struct Case {
        OscWaveform waveform;
        std::array<std::int32_t, 7> out;
    };
    const Case cases[] = {
        {Sine, {419, 840, 0, 419, 840, 0, 419}},
        {Triangle, {-32500, -32231, -32767, -32500, -32231, -32767, -32500}},
        {Saw, {66, 200, 133, 66, 200, 133, 66}},  // (268 + 0) / 2 at the restart
        {Pulse, {0, 32767, 0, 0, 32767, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        Rig r;
        const int src = r.source();
        const int osc = addOsc(r, c.waveform, 22000);
        r.connect(osc, 6, src);
        for (std::size_t f = 0; f < sync.size(); ++f) {
            SCOPED_TRACE(f);
            r.drive(src, 0, sync[f]);
            r.step();
            EXPECT_EQ(r[osc].state[0], phase[f]);
            EXPECT_EQ(r[osc].state[6], sync[f]);
            EXPECT_EQ(r[osc].outputs[0], c.out[f]);
        }
    }
}

TEST(Osc, SyncFromASlowerSquareRestartsAtEachOfItsRisingEdges) {
    Rig r;
    const int square = addOsc(r, Pulse, 22000);  // 8.4 cycles in 4096 frames
    const int saw = addOsc(r, Saw, 26000);
    const std::uint32_t increment = sharedTables().pitch[26000];
    r.connect(saw, 6, square);
    std::int32_t prevSquare = 0;
    std::uint32_t expectedPhase = 0;
    int restarts = 0;
    for (int f = 0; f < 4096; ++f) {
        r.step();
        const std::int32_t now = r[square].outputs[0];  // lower slot: this frame's value
        if (now > 0 && prevSquare <= 0) {
            expectedPhase = 0;
            ++restarts;
        } else {
            expectedPhase += increment;
        }
        prevSquare = now;
        ASSERT_EQ(static_cast<std::uint32_t>(r[saw].state[0]), expectedPhase) << "frame " << f;
    }
    EXPECT_EQ(restarts, 9);
}

TEST(Osc, PulseWidth) {
    // Lin 16384 gives an increment of exactly 2^28: ramps 4096, 8192, ..., 28672, -32768, ...
    struct Case {
        std::string name;
        std::int32_t pw1, pw2, control;
        std::array<std::int32_t, 17> out;
    };
    constexpr std::int32_t A = 32767;
    const Case cases[] = {
        {"square with one 0 at each edge", 0, 0, 0, {0, A, A, A, A, A, A, 0, -A, -A, -A, -A, -A, -A, -A, -A, 0}},
        {"width 32767 is constant low", 0, 0, 32767, {-A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A}},
        // The two PW inputs add to the control; only the ramp value -32768 is not above it.
        {"width -32768 from the inputs", -16384, -16384, 0, {A, A, A, A, A, A, A, 0, 0, A, A, A, A, A, A, A, A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int src = r.source();
        const int osc = addOsc(r, Pulse, 0, c.control);
        r.connect(osc, 2, src, 0);
        r.connect(osc, 3, src, 1);
        r.connect(osc, 4, src, 2);
        r.drive(src, 0, 16384);
        r.drive(src, 1, c.pw1);
        r.drive(src, 2, c.pw2);
        const auto out = r.trace(osc, 0, 17);
        EXPECT_EQ(out, std::vector<std::int32_t>(c.out.begin(), c.out.end()));
    }
}

TEST(Osc, InactiveWaveformHoldsThePhaseAndSineResumesFromIt) {
    Rig r;
    const int src = r.source();
    const int osc = addOsc(r, Sine, 22000);
    for (int k : {0, 2, 5, 6}) r.connect(osc, k, src);
    r.run(3);
    setKind(r[osc], oscKind(Inactive));
    r.drive(src, 0, 5000);  // FM, Lin, AM and Sync all moving: nothing may change
    for (int f = 0; f < 5; ++f) {
        r.step();
        EXPECT_EQ(r[osc].outputs[0], 0);
        EXPECT_EQ(r[osc].state[0], 3 * kInc22000);
        EXPECT_EQ(r[osc].state[6], 0);
    }
    r.drive(src, 0, 0);
    setKind(r[osc], oscKind(Sine));
    r.step();
    EXPECT_EQ(r[osc].state[0], 4 * kInc22000);
    EXPECT_EQ(r[osc].outputs[0], 1685);  // the fourth sample of an uninterrupted sine
}

TEST(Osc, TriggeredNoise) {
    {
        SCOPED_TRACE("frequency 0 never draws");
        Rig r;
        const int osc = addOsc(r, Noise, 0);
        r.run(100);
        EXPECT_EQ(r[osc].outputs[0], 0);
        EXPECT_EQ(r[osc].state[0], 0);
        EXPECT_EQ(r.synth.noise().counter, 0u);
    }
    {
        // At pitch 32767 bits 13..28 of the phase turn positive every other frame; the
        // fourth draw is 4309, (4309 * 16384) >> 15 = 2154; the fifth 16138 gives 8069.
        SCOPED_TRACE("sample and hold of the shared noise");
        Rig r;
        const int osc = addOsc(r, Noise, 32767, 0, 16384);
        EXPECT_EQ(r.trace(osc, 0, 10), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 2154, 2154, 8069, 8069}));
        EXPECT_EQ(r.synth.noise().counter, 5u);
    }
    {
        // Eight draws per cycle: at pitch 22000 the phase passes k * 2^29 + 2^13 for
        // k = 0..7 within 487 frames (487 * 8804235 < 8 * 2^29 + 2^13 < 488 * 8804235).
        SCOPED_TRACE("eight draws per cycle");
        Rig r;
        addOsc(r, Noise, 22000);
        r.run(487);
        EXPECT_EQ(r.synth.noise().counter, 8u);
        r.step();
        EXPECT_EQ(r.synth.noise().counter, 9u);
    }
}

TEST(Osc, NewSawThroughOutIsHalvedOnTheChannelsItReaches) {
    Rig r;
    const int osc = addOsc(r, Saw, 22000);  // the defaults of a new OSC
    const int mid = r.add(kTypeOut);
    const int left = r.add(kTypeOut);
    r.connect(mid, 2, osc);
    const auto viaMid = r.run(3);
    EXPECT_EQ(viaMid[0], (test::StereoFrame{33, 33}));  // saw 66, 200, 334, >> 1
    EXPECT_EQ(viaMid[1], (test::StereoFrame{100, 100}));
    EXPECT_EQ(viaMid[2], (test::StereoFrame{167, 167}));
    r.connect(mid, 2, osc);  // disconnects
    r.connect(left, 0, osc);
    for (int f = 0; f < 600; ++f) {
        const auto frame = r.step();
        ASSERT_EQ(frame.left, r[osc].outputs[0] >> 1) << "frame " << f;
        ASSERT_EQ(frame.right, 0);
    }
    EXPECT_EQ(static_cast<std::uint32_t>(r[osc].state[0]), 603u * static_cast<std::uint32_t>(kInc22000));
}

TEST(Mos, ThreeOutputs) {
    struct Case {
        std::string name;
        std::int32_t freq, fm, lin, pw;
        int from;  // first frame compared (1-based)
        std::vector<std::array<std::int32_t, 3>> out;
    };
    const Case cases[] = {
        {"pitch 22000", 22000, 0, 0, 0, 1,
         {{-32500, 67, -1}, {-32231, 201, 32766}, {-31962, 335, 32766}, {-31694, 470, 32766}}},
        {"across the phase wrap", 32767, 0, 0, 0, 8, {{32766, 30719, 32766}, {24578, 2046, -1}, {16386, -26626, -32768}}},
        {"standing still", 0, 0, 0, 0, 1, {{-32768, 0, -32768}, {-32768, 0, -32768}}},
        // Ramps 0, 134, 268 against width 200: low, low; low, high; high, high.
        {"pulse width input", 22000, 0, 0, 200, 1, {{-32500, 67, -32768}, {-32231, 201, -1}, {-31962, 335, 32766}}},
        // FM + Freq wraps back to 22000; Lin 2^18 << 14 falls off the top.
        {"wrapping FM and Lin", kMin + 22000, kMin, 262144, 0, 1, {{-32500, 67, -1}, {-32231, 201, 32766}}},
        // Lin -12 << 14 runs the phase backwards through ramps -3, -6: the saw's / 2
        // rounds toward zero, (0 - 3) / 2 = -1 and (-3 - 6) / 2 = -4.
        {"Lin backwards", 0, 0, -12, 0, 1, {{-32763, -1, -32768}, {-32757, -4, -32768}}},
        // Lin 131073 << 14 wraps to -2^31 + 16384: the phase jumps half a cycle.
        {"Lin half a cycle", 0, 0, 131073, 0, 1, {{32767, -16384, -32768}, {-32767, -16384, -32768}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int src = r.source();
        const int mos = r.addBare(kTypeMos);
        for (int k = 0; k < 3; ++k) r.connect(mos, k, src, k);
        r.drive(src, 0, c.fm);
        r.drive(src, 1, c.lin);
        r.drive(src, 2, c.pw);
        r.set(mos, 0, c.freq);
        if (c.from > 1) r.run(c.from - 1);
        for (std::size_t f = 0; f < c.out.size(); ++f) {
            SCOPED_TRACE(f);
            r.step();
            EXPECT_EQ(r[mos].outputs[0], c.out[f][0]);
            EXPECT_EQ(r[mos].outputs[1], c.out[f][1]);
            EXPECT_EQ(r[mos].outputs[2], c.out[f][2]);
        }
    }
}

TEST(Rnd, ColorFiltersTheSharedNoise) {
    // Noise 0, 0, 0, 4309, 16138, -15219. Color 16384 halves each step toward it:
    // 4309 >> 1 = 2154, 2154 + (13984 >> 1) = 9146, 9146 + (-24365 >> 1) = -3037.
    struct Case {
        std::string name;
        std::int32_t color, am;
        std::array<std::int32_t, 6> out;
        std::int32_t state;
    };
    const Case cases[] = {
        {"color 0 holds the filter", 0, 0, {0, 0, 0, 0, 0, 0}, 0},
        {"color below 0 acts as 0", -5, 0, {0, 0, 0, 0, 0, 0}, 0},
        {"color 32767", 32767, 0, {0, 0, 0, 4307, 16136, -15219}, -15219},
        {"color above 32767 acts as 32767", 40000, 0, {0, 0, 0, 4307, 16136, -15219}, -15219},
        {"color 16384", 16384, 0, {0, 0, 0, 2153, 9145, -3037}, -3037},
        {"AM input adds to Ampl", 16384, -16384, {0, 0, 0, 1076, 4572, -1519}, -3037},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int src = r.source();
        const int rnd = r.addBare(kTypeRnd);
        r.connect(rnd, 0, src);
        r.drive(src, 0, c.am);
        r.set(rnd, 0, c.color);
        r.set(rnd, 2, 32767);
        const auto out = r.trace(rnd, 0, 6);
        EXPECT_EQ(out, std::vector<std::int32_t>(c.out.begin(), c.out.end()));
        EXPECT_EQ(r[rnd].state[0], c.state);
        EXPECT_EQ(r.synth.noise().counter, 6u);  // drawn every frame, whatever the color
    }
}

TEST(Rnd, ModulesDrawFromOneSequenceInSlotOrder) {
    Rig r;
    const int first = r.addBare(kTypeRnd);
    const int second = r.addBare(kTypeRnd);
    for (int slot : {first, second}) {
        r.set(slot, 0, 32767);
        r.set(slot, 2, 32767);
    }
    r.run(2);  // first draws 0 and 0, second draws 0 and 4309
    EXPECT_EQ(r[first].state[0], 0);
    EXPECT_EQ(r[second].state[0], 4308);
    r.step();  // first draws 16138, second -15219
    EXPECT_EQ(r[first].state[0], 16137);
    EXPECT_EQ(r[second].state[0], -15219);
}

TEST(Frm, PeriodRestartClearsTheFormantWords) {
    // Lin 8192 << 13 = 2^26 per frame: the phase reaches 2^28 at frame 4 and everything
    // restarts. Formant 30000 (input) + 10000 (control): wave 0, 40000, 40000 ^ 80000.
    Rig r;
    const int src = r.source();
    const int frm = r.addBare(kTypeFrm);
    r.connect(frm, 1, src, 0);
    r.connect(frm, 2, src, 1);
    r.drive(src, 0, 8192);
    r.drive(src, 1, 30000);
    r.set(frm, 2, 10000);
    r.set(frm, 4, 32767);
    struct Frame {
        std::int32_t out, phase, wave, accum;
    };
    const Frame frames[] = {
        {0, 1 << 26, 0, 40000},
        {-25536, 2 << 26, 40000, 80000},        // asInt16(40000) = -25536
        {-23360, 3 << 26, 107712, 120000},      // 40000 ^ 80000 = 0x1A4C0, low half -23360
        {0, 0, 0, 0},
        {0, 1 << 26, 0, 40000},
        {-25536, 2 << 26, 40000, 80000},
    };
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE(f + 1);
        r.step();
        EXPECT_EQ(r[frm].outputs[0], frames[f].out);
        EXPECT_EQ(r[frm].state[0], frames[f].phase);
        EXPECT_EQ(r[frm].state[1], frames[f].wave);
        EXPECT_EQ(r[frm].state[2], frames[f].accum);
    }
}

TEST(Frm, PeriodIsSixteenTimesShorterThanOsc) {
    // pitchTable[16384] = 1474953: 181 frames stay below 2^28, the 182nd reaches it.
    Rig r;
    const int frm = r.addBare(kTypeFrm);
    r.set(frm, 0, 16384);
    r.set(frm, 2, 1000);
    r.run(181);
    EXPECT_EQ(r[frm].state[0], 181 * 1474953);
    EXPECT_EQ(r[frm].state[2], 181 * 1000);
    r.step();
    EXPECT_EQ(r[frm].state[0], 0);
    EXPECT_EQ(r[frm].state[2], 0);
    r.step();
    EXPECT_EQ(r[frm].state[0], 1474953);
}

// A plain model of one SINBNK harmonic: (level * sine of the h-fold phase) >> 15.
std::int32_t harmonic(int h, std::uint32_t phase, std::int64_t level) {
    const auto hp = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * phase);
    const std::int64_t product = level * sharedTables().sineAt(static_cast<std::int16_t>(hp >> 16));
    return static_cast<std::int32_t>(product >> 15);
}

TEST(SinBank, FundamentalAndAllHarmonics) {
    {
        SCOPED_TRACE("Base 16384 alone: a half-amplitude sine");
        Rig r;
        const int bank = r.addBare(kTypeSinBank);
        r.set(bank, 0, 16384);
        r.set(bank, 1, 22000);
        EXPECT_EQ(r.trace(bank, 0, 4), (std::vector<std::int32_t>{210, 420, 632, 843}));  // 420 / 2, ...
    }
    {
        SCOPED_TRACE("all nine at 32767 leave the 16-bit range unsaturated");
        Rig r;
        const int bank = r.addBare(kTypeSinBank);
        r.set(bank, 1, 22000);
        for (int k : {0, 2, 3, 4, 5, 6, 7, 8, 9}) r.set(bank, k, 32767);
        EXPECT_EQ(r.trace(bank, 0, 4), (std::vector<std::int32_t>{18944, 37770, 56321, 74439}));
    }
}

TEST(SinBank, EachHarmonicHasItsOwnInputAndControl) {
    // Pitch 32767 so that h * phase wraps within a few frames.
    for (int h = 1; h <= 9; ++h) {
        for (bool viaInput : {false, true}) {
            SCOPED_TRACE("harmonic " + std::to_string(h) + (viaInput ? " via input" : " via control"));
            Rig r;
            const int src = r.source();
            const int bank = r.addBare(kTypeSinBank);
            r.set(bank, 1, 32767);
            const int input = 2 + h;
            const int control = h == 1 ? 0 : h;
            // Either way the level is 32767: input 30000 + control 2767, or the control alone.
            if (viaInput) {
                r.connect(bank, input, src);
                r.drive(src, 0, 30000);
            }
            r.set(bank, control, viaInput ? 2767 : 32767);
            for (std::uint32_t f = 1; f <= 12; ++f) {
                r.step();
                const std::uint32_t phase = f * static_cast<std::uint32_t>(kIncTop);
                ASSERT_EQ(r[bank].outputs[0], harmonic(h, phase, 32767)) << "frame " << f;
            }
        }
    }
}

TEST(Oscillators, HugeInputsAndControlsWrap) {
    // Sums, shifts and products wrap in 32 bits; nothing saturates.
    struct Case {
        std::string name;
        int type;
        OscWaveform waveform;
        std::vector<std::pair<int, std::int32_t>> inputs, controls;
        int frames;
        std::vector<std::int32_t> out;  // output 0 of the last frames
    };
    const Case cases[] = {
        // Lin 131073 << 14 wraps to -2^31 + 16384; A = kMax makes every product wrap.
        {"OSC sine", kTypeOsc, Sine, {{2, 131073}}, {{0, 22000}, {4, kMax}}, 3, {0, -1, -65536}},
        // kMax + kMax + 22002 wraps to pitch 22000.
        {"OSC triangle", kTypeOsc, Triangle, {{0, kMax}, {1, kMax}}, {{0, 22002}, {4, 32767}}, 3,
         {-32500, -32231, -31962}},
        // A = kMax + 1 = -2^31: an odd ramp average times -2^31 is -2^31.
        {"OSC saw", kTypeOsc, Saw, {{5, 1}}, {{0, 22000}, {4, kMax}}, 3, {-65536, -65536, -65536}},
        // T = kMax + 1 = -2^31 lies below every ramp; 2 * (2^30 + 5) wraps, then / 2.
        {"OSC pulse", kTypeOsc, Pulse, {{3, 1}}, {{0, 22000}, {2, kMax}, {4, (1 << 30) + 5}}, 3,
         {-1073741819, -1073741819, -1073741819}},
        // The fourth draw, 4309, times kMax wraps to 2^31 - 4309.
        {"OSC noise", kTypeOsc, Noise, {}, {{0, 32767}, {4, kMax}}, 7, {65535}},
        {"RND", kTypeRnd, {}, {}, {{0, kMax}, {2, 1 << 20}}, 5, {6784, -7904}},
        // Lin (2^19 + 8192) << 13 wraps to 2^26; formant kMax + kMax = -2.
        {"FRM", kTypeFrm, {}, {{1, (1 << 19) + 8192}, {2, kMax}}, {{2, kMax}, {4, 1 << 20}}, 5, {0, -64, 64, 0, 0}},
        {"SINBNK", kTypeSinBank, {}, {},
         {{0, kMax}, {1, 22000}, {2, kMax}, {3, kMax}, {4, kMax}, {5, kMax}, {6, kMax}, {7, kMax}, {8, kMax}, {9, kMax}},
         3, {327671, 327671, 393207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        const int src = r.source();
        const int slot = r.addBare(c.type);
        if (c.type == kTypeOsc) setKind(r[slot], oscKind(c.waveform));
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            r.connect(slot, c.inputs[i].first, src, static_cast<int>(i));
            r.drive(src, static_cast<int>(i), c.inputs[i].second);
        }
        for (const auto& [k, v] : c.controls) r.set(slot, k, v);
        const auto out = r.trace(slot, 0, c.frames);
        EXPECT_EQ(std::vector<std::int32_t>(out.end() - static_cast<std::ptrdiff_t>(c.out.size()), out.end()), c.out);
    }
}

}  // namespace
}  // namespace ww
