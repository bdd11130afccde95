// Clocked modules as timing sketches: one character a frame, '^' high (32767), '_' low
// (0), '1' the smallest high value, '-' the low value -1. Step numbers of sequencers and
// switch positions are written as hex digits, one a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "wired.h"

namespace ww::test {
namespace {

constexpr std::int32_t kHighs[] = {1, 32767, INT_MAX};
constexpr std::int32_t kLows[] = {0, -1, INT_MIN};

// Drives select inputs first..first+bits-1 with the bits of `index`, varying the high and
// low values so that only "greater than 0" can tell them apart.
void driveSelects(Wired& w, int first, int bits, int index) {
    for (int b = 0; b < bits; ++b) w.drive(first + b, (index >> b) & 1 ? kHighs[b % 3] : kLows[(b + index) % 3]);
}

int hexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// ---- CNT ----

TEST(Clocked, CntPulsesOnEveryNthRisingEdge) {
    Wired w("CNT", 8);
    EXPECT_EQ(sketch(w, {{0, "_^_^_^_^_^_^_"}}, {0, 1, 2, 3, 4, 5, 6, 7}), (Lines{
                  "___^___^___^_",  // :2
                  "_____^_____^_",  // :3
                  "_______^_____",  // :4
                  "_________^___",  // :5
                  "___________^_",  // :6
                  "_____________",  // :7
                  "_____________",  // :8
                  "_____________",  // :16
              }));

    // Ten more edges (16 in all) from a clock held high for three samples, at the smallest
    // high value and a negative low: every pulse still lasts one sample.
    std::string clock;
    for (int i = 0; i < 10; ++i) clock += "-111";
    const Lines lines = sketch(w, {{0, clock}}, {0, 1, 2, 3, 4, 5, 6, 7});
    const int pulses[] = {5, 3, 3, 2, 1, 2, 2, 1};  // edges 7..16 that are multiples of 2, 3, 4, ...
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(std::count(lines[k].begin(), lines[k].end(), '^'), pulses[k]);
        EXPECT_EQ(lines[k].find("^^"), std::string::npos);
    }
    EXPECT_EQ(lines[7].back(), '_');
    EXPECT_EQ(lines[7][lines[7].size() - 3], '^');  // the 16th edge, at its first high sample
}

TEST(Clocked, CntResetHoldsOffPulsesAndRestartsTheCount) {
    {
        Wired w("CNT", 8);
        // Two edges, then a reset that swallows the edge at frame 5; the first edge after it
        // counts as the first again.
        EXPECT_EQ(sketch(w, {{0, "_^_^_^_^_^_^_"}, {7, "____^^^______"}}, {0, 1}), (Lines{
                      "___^_____^___",
                      "___________^_",
                  }));
    }
    {
        Wired w("CNT", 8);
        // A clock that rises during the reset and is still high after it is no edge.
        EXPECT_EQ(sketch(w, {{0, "_^^^^_^_^"}, {7, "_^^______"}}, {0}), (Lines{"________^"}));
    }
}

// "Rst" wired to the module's own ":2" reads last frame's pulse, before the step clears it:
// every second edge resets the count, so ":3" and ":4" never come.
TEST(Clocked, CntResetFromItsOwnOutputReadsThePreviousFrame) {
    Wired w("CNT", 1);
    w.rig.connect(w.unit, 7, w.unit, 0);
    EXPECT_EQ(sketch(w, {{0, "_^_^_^_^_^_^_"}}, {0, 1, 2}), (Lines{
                  "___^___^___^_",  // :2
                  "_____________",  // :3
                  "_____________",  // :4
              }));
}

// ---- BIN ----

TEST(Clocked, BinCountsFallingEdges) {
    for (const char* clock : {"_^_^_^_^_", "-1-1-1-1-"}) {
        SCOPED_TRACE(clock);
        Wired w("BIN", 8);
        EXPECT_EQ(sketch(w, {{0, clock}}, {0, 1, 2, 3}), (Lines{
                      "__^^__^^_",  // :2
                      "____^^^^_",  // :4
                      "________^",  // :8
                      "_________",  // :16
                  }));
    }
}

TEST(Clocked, BinResetClearsAndHolds) {
    Wired w("BIN", 8);
    // A fall at frame 6 during the reset does not count; the fall as it ends (frame 10) does.
    EXPECT_EQ(sketch(w, {{0, "_^_^_^_^_^_^_"}, {7, "______^^^^___"}}, {0, 1}), (Lines{
                  "__^^______^^_",
                  "____^^______^",
              }));
}

TEST(Clocked, BinShowsTheLowEightBitsOfItsCount) {
    Wired w("BIN", 8);
    auto fallingEdge = [&] {
        w.drive(0, 32767);
        w.step();
        w.drive(0, 0);
        w.step();
    };
    auto outputsAre = [&](std::int32_t v) {
        for (int k = 0; k < 8; ++k)
            if (w.out(k) != v) return false;
        return true;
    };
    for (int i = 0; i < 255; ++i) fallingEdge();
    EXPECT_TRUE(outputsAre(32767));
    fallingEdge();
    EXPECT_TRUE(outputsAre(0));
    fallingEdge();
    EXPECT_EQ(w.out(0), 32767);
    EXPECT_TRUE(std::all_of(w.module().outputs.begin() + 1, w.module().outputs.begin() + 8,
                            [](std::int32_t v) { return v == 0; }));
}

// The counts run through all 32 bits and wrap; only their low bits show.
TEST(Clocked, CountersWrapAt32Bits) {
    {
        Wired w("BIN", 8);
        w.module().state[0] = INT_MAX - 1;
        // Untouched until the first fall; all eight bits set, then none.
        EXPECT_EQ(sketch(w, {{0, "^_^_"}}, {0, 7}), (Lines{"_^^_", "_^^_"}));
    }
    {
        Wired w("CNT", 8);
        w.module().state[0] = INT_MAX;
        EXPECT_EQ(sketch(w, {{0, "^_"}}, {0, 2, 6, 7}), (Lines{"^_", "^_", "^_", "^_"}));
    }
}

// ---- Demultiplexers and switches ----

TEST(Clocked, DemuxRaisesTheSelectedGateOnly) {
    const char* keys[] = {"SEL1", "SEL2", "SEL3", "SEL4"};
    for (int bits = 1; bits <= 4; ++bits) {
        SCOPED_TRACE(keys[bits - 1]);
        Wired w(keys[bits - 1], bits + 1);
        w.drive(bits, 32767);  // one input more than the module owns: ignored
        for (int i = 0; i < 1 << bits; ++i) {
            SCOPED_TRACE(i);
            driveSelects(w, 0, bits, i);
            w.step();
            for (int k = 0; k < kNumOutputs; ++k) EXPECT_EQ(w.out(k), k == i ? 32767 : 0) << "output " << k;
        }
    }
}

TEST(Clocked, SwitchPassesTheSelectedInput) {
    const char* keys[] = {"SW1", "SW2", "SW3", "SW4"};
    for (int bits = 1; bits <= 4; ++bits) {
        SCOPED_TRACE(keys[bits - 1]);
        Wired w(keys[bits - 1], bits + (1 << bits));
        for (int k = 0; k < 1 << bits; ++k) w.drive(bits + k, 100 + k);  // "Inp0" follows the selects
        for (int s = 0; s < 1 << bits; ++s) {
            SCOPED_TRACE(s);
            driveSelects(w, 0, bits, s);
            w.step();
            EXPECT_EQ(w.out(0), 100 + s);
        }
    }
}

// ---- Flip-flops ----

TEST(Clocked, Ff1ResetWinsOverSetAndTheToggleFallsOnly) {
    Wired w("FF1", 3);
    // Frame 10: a fall of "-Tgl" during reset must not toggle, nor count later.
    EXPECT_EQ(sketch(w, {{0, "_^^__________"}, {1, "___^_^^_^^___"}, {2, "__^^______^__"}}, {0, 1}), (Lines{
                  "_^__^^^______",  // Q
                  "^_^^___^^^^^^",  // -Q
              }));
}

TEST(Clocked, Ff2JkOnFallingClockEdges) {
    {
        Wired w("FF2", 5);
        // Falls at 2 and 4 toggle (J, K high), at 6 set (J), at 8 hold, at 10 clear (K), at
        // 12 set; rising edges change nothing.
        EXPECT_EQ(sketch(w, {{2, "_^_^_^_^_^_^_"}, {1, "^^^^^^^____^^"}, {3, "^^^^^____^^__"}}, {0, 1}), (Lines{
                      "__^^__^^^^__^",
                      "^^__^^____^^_",
                  }));
    }
    {
        Wired w("FF2", 5);
        // Set, then reset with set (reset wins), a fall during reset with J high, then a
        // fall after it.
        EXPECT_EQ(sketch(w, {{0, "^^___"}, {4, "_^^__"}, {2, "_^_^_"}, {1, "^^^^^"}}, {0, 1}), (Lines{
                      "^___^",
                      "_^^^_",
                  }));
    }
}

// ---- Sequencers ----

std::string stepLabel(int step) {  // 1-based; "Step 1" ... "Step 9", "Step10" ... "Step16"
    return (step < 10 ? "Step " : "Step") + std::to_string(step);
}

struct SeqCase {
    const char* name;
    const char* key;
    int steps;
    std::vector<std::pair<int, std::int32_t>> values;  // step (1-based) → value; others step·100
    const char* walk;                                   // the step after each rising clock edge
};

TEST(Clocked, SequencersStepWrapAndEndAtNegativeSteps) {
    const SeqCase cases[] = {
        {"SEQ runs 16 steps and wraps", "SEQ", 16, {}, "23456789abcdefg12"},
        {"SEQ step 2 negative holds step 1", "SEQ", 16, {{2, -1}}, "1111"},
        {"SEQ a negative step ends the sequence", "SEQ", 16, {{5, -100}, {9, -1}}, "23412341"},
        {"SQ8 runs 8 steps and wraps", "SQ8", 8, {}, "234567812"},
        {"SQ8 step 1 is never tested", "SQ8", 8, {{1, -5}}, "234567812"},
    };
    for (const SeqCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int reset = c.steps == 16 ? 7 : 3;
        Wired w(c.key, 1);
        // An 8-step sequencer owns only the even controls: negative odd ones must not end it.
        if (c.steps == 8)
            for (int k = 1; k < kNumControls; k += 2) w.set(k, -1);
        std::vector<std::int32_t> value(static_cast<std::size_t>(c.steps) + 1);
        for (int s = 1; s <= c.steps; ++s) value[static_cast<std::size_t>(s)] = s * 100;
        for (auto [s, v] : c.values) value[static_cast<std::size_t>(s)] = v;
        for (int s = 1; s <= c.steps; ++s) w.set(controlLabelled(c.key, stepLabel(s)), value[static_cast<std::size_t>(s)]);

        w.step();
        EXPECT_EQ(w.out(0), value[1]);
        for (const char* p = c.walk; *p != 0; ++p) {
            const int s = *p == 'g' ? 16 : hexDigit(*p);  // 'g' is step 16
            SCOPED_TRACE(p - c.walk);
            w.drive(0, 32767);
            w.step();
            EXPECT_EQ(w.out(0), value[static_cast<std::size_t>(s)]);
            EXPECT_EQ(w.out(reset), s == 1 ? 32767 : 0);
            w.drive(0, 0);
            w.step();
            EXPECT_EQ(w.out(0), value[static_cast<std::size_t>(s)]);
            EXPECT_EQ(w.out(reset), 0);
        }
    }
}

TEST(Clocked, SequencerResetComesBeforeTheClock) {
    for (auto [key, reset] : {std::pair{"SEQ", 7}, std::pair{"SQ8", 3}}) {
        SCOPED_TRACE(key);
        Wired w(key, reset + 1);
        for (int s = 1; s <= 8; ++s) w.set(controlLabelled(key, stepLabel(s)), s * 100);
        const std::string clock = "_^_^_^_^^_^";
        const std::string rst = "____^^^^___";
        const std::string walk = "12231111112";
        const std::string pulse = "____^^^^___";
        for (std::size_t f = 0; f < clock.size(); ++f) {
            SCOPED_TRACE(f);
            w.drive(0, levelOf(clock[f]));
            w.drive(reset, levelOf(rst[f]));
            w.step();
            EXPECT_EQ(w.out(0), hexDigit(walk[f]) * 100);
            EXPECT_EQ(w.out(reset), levelOf(pulse[f]));
        }
        // After the engine's reset of module state it stands on step 1, and a clock that
        // is already high counts as a rising edge on the first sample.
        w.rig.table().resetModules();
        EXPECT_EQ(w.out(0), 0);
        w.drive(0, 32767);  // the reset cleared the hand-driven sources too
        w.step();
        EXPECT_EQ(w.out(0), 200);
    }
}

// A sequencer that feeds its own "Rst" output back to its reset input reads last frame's
// pulse: once a clock edge has taken it back to step 1, it holds itself there, "Rst" high.
TEST(Clocked, SequencerFedByItsOwnResetOutputHoldsOnStepOne) {
    Wired w("SQ8", 1);
    w.rig.connect(w.unit, 3, w.unit, 3);
    for (int s = 1; s <= 8; ++s) w.set(controlLabelled("SQ8", stepLabel(s)), s * 100);
    for (int edge = 1; edge <= 10; ++edge) {
        for (std::int32_t clock : {32767, 0}) {
            SCOPED_TRACE(::testing::Message() << "edge " << edge << ", clock " << clock);
            w.drive(0, clock);
            w.step();
            EXPECT_EQ(w.out(0), edge < 8 ? (edge + 1) * 100 : 100);
            EXPECT_EQ(w.out(3), edge < 8 ? 0 : 32767);
        }
    }
}

TEST(Clocked, BinSeqPlaysTheAddressedStepUnlessDisabled) {
    Wired w("BINSEQ", 4);
    for (int k = 1; k < kNumControls; k += 2) w.set(k, -1);  // not steps
    for (int s = 1; s <= 8; ++s) w.set(controlLabelled("BINSEQ", stepLabel(s)), s * 100);
    for (std::int32_t disable : {0, -1, INT_MIN, 1, 32767}) {
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(::testing::Message() << "-OE " << disable << ", address " << i);
            driveSelects(w, 0, 3, i);
            w.drive(3, disable);
            w.step();
            EXPECT_EQ(w.out(0), disable > 0 ? 0 : (i + 1) * 100);
        }
    }
}

// ---- Clocked switches ----

// Exactly one gate is on, at `position`, and "Sel" carries the input of that position.
void expectPosition(Wired& w, int steps, int position) {
    for (int g = 0; g < steps; ++g) EXPECT_EQ(w.out(1 + g), g == position ? 32767 : 0) << "gate " << g + 1;
    EXPECT_EQ(w.out(0), 1001 + position);
}

TEST(Clocked, SwiMuxStepsThroughItsInputs) {
    for (auto [key, steps] : {std::pair{"SEL8", 8}, std::pair{"SEL16", 16}}) {
        SCOPED_TRACE(key);
        Wired w(key, steps + 2);
        for (int j = 1; j <= steps; ++j) w.drive(j, 1000 + j);  // "In9" of SEL16 is no reset
        w.step();
        expectPosition(w, steps, 0);
        for (int edge = 1; edge <= 2 * steps + 1; ++edge) {
            SCOPED_TRACE(edge);
            w.drive(0, 32767);
            w.step();
            expectPosition(w, steps, edge % steps);
            w.drive(0, 0);
            w.step();
            expectPosition(w, steps, edge % steps);
        }
        w.drive(2, 777);  // "Sel" follows its input from sample to sample
        w.step();
        EXPECT_EQ(w.out(0), 777);
    }
}

TEST(Clocked, SwiMuxResetsOnAnyNonZeroValue) {
    for (auto [key, steps] : {std::pair{"SEL8", 8}, std::pair{"SEL16", 16}}) {
        SCOPED_TRACE(key);
        Wired w(key, steps + 2);
        for (int j = 1; j <= steps; ++j) w.drive(j, 1000 + j);
        const std::string clock = "_^_^_^_^^_^";
        const std::string rst = "____--^-___";
        const std::string walk = "01120000001";
        for (std::size_t f = 0; f < clock.size(); ++f) {
            SCOPED_TRACE(f);
            w.drive(0, levelOf(clock[f]));
            w.drive(steps + 1, levelOf(rst[f]));
            w.step();
            expectPosition(w, steps, hexDigit(walk[f]));
        }
    }
}

// Each input wired to the gate of its own position: "Sel" gives that gate as it was before
// the step, 0 on the frame the position is taken and 32767 from the next one on.
TEST(Clocked, SwiMuxInputsFromItsOwnGatesReadThePreviousFrame) {
    for (auto [key, steps] : {std::pair{"SEL8", 8}, std::pair{"SEL16", 16}}) {
        SCOPED_TRACE(key);
        Wired w(key, 1);
        for (int j = 1; j <= steps; ++j) w.rig.connect(w.unit, j, w.unit, j);
        EXPECT_EQ(sketch(w, {{0, "_^^_^^_^_"}}, {0, 1, 2, 3, 4}), (Lines{
                      "__^^_^^_^",  // Sel
                      "^________",  // G1
                      "_^^^_____",  // G2
                      "____^^^__",  // G3
                      "_______^^",  // G4
                  }));
    }
}

}  // namespace
}  // namespace ww::test
