// Inputs wired to their own module's outputs. Such an input reads the output as it stood
// when the module's step began: the previous frame's value, exactly as from a module in a
// higher slot, whatever the step writes before it gets to the input.
//
// Each case runs the module twice with the same drive: once wired to itself, and once as
// a plain model of that rule, where every self-wired input reads a hand-driven source in
// a lower slot instead, which the test fills before each frame with the module's outputs
// of the frame before. In the model no input can see a value the step has just written,
// so the order of reads and writes inside the step cannot matter there. The two must
// agree in every output, state word, buffer byte and sample.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/dispatch.h"
#include "wired.h"
#include "patch/OscWaveform.h"

namespace ww::test {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

struct SelfWire {
    int input;
    int output;
};

template <std::size_t N>
std::vector<int> labelled(const std::array<Label, N>& labels) {
    std::vector<int> slots;
    for (std::size_t i = 0; i < N; ++i)
        if (labels[i] != nullptr) slots.push_back(static_cast<int>(i));
    return slots;
}

// Random values of the sorts inputs and controls meet: silence, held levels, audio, gates
// that toggle now and then between a high and a low value, and any 32-bit word.
class Random {
public:
    explicit Random(std::uint32_t seed) : g_(seed) {}
    std::int32_t below(std::int32_t n) {
        return static_cast<std::int32_t>(g_() % static_cast<std::uint32_t>(n));
    }
    bool oneIn(int n) { return below(n) == 0; }
    std::int32_t word() { return static_cast<std::int32_t>(g_()); }
    std::int32_t edge() {
        static constexpr std::int32_t kEdges[] = {kMin32, -32769, -32768, -1,    0,     1,
                                                  20,     8192,   21000,  32767, 32768, kMax32};
        return kEdges[below(static_cast<std::int32_t>(std::size(kEdges)))];
    }
    std::int32_t audio() { return below(65536) - 32768; }
    std::int32_t value() {
        switch (below(4)) {
            case 0: return edge();
            case 1: return word();
            case 2: return below(32768);
            default: return audio();
        }
    }

private:
    std::mt19937 g_;
};

// One input's drive during a segment of frames.
struct Stream {
    int mode = 0;
    std::int32_t high = 0, low = 0, now = 0;

    void pick(Random& r) {
        mode = r.below(10);
        high = r.oneIn(2) ? r.edge() : r.audio();
        if (r.oneIn(2)) high = 32767;
        low = r.oneIn(2) ? -r.below(3) : r.edge();
        now = mode < 2 ? 0 : high;
    }
    std::int32_t next(Random& r) {
        if (mode >= 4 && mode <= 5) now = r.audio();
        if (mode >= 6 && mode <= 8 && r.oneIn(mode == 6 ? 2 : 40)) now = now == high ? low : high;
        if (mode == 9) now = r.word();
        return now;
    }
};

// The module under test in two rigs of one layout: a hand-driven source in slot 1 whose
// output k feeds input k (any of its twenty outputs holds what the test writes), and the
// module in slot 2. In `wired` the self-wired inputs read the module's own outputs; in
// `model` they keep reading the source, filled with the module's previous outputs.
class SelfWiredPair {
public:
    SelfWiredPair(int type, std::int32_t kind, const std::vector<SelfWire>& wires) : wires_(wires) {
        for (Rig* r : {&wired, &model}) {
            r->source();
            unit_ = r->add(type);
            if (kind != 0) setKind((*r)[unit_], kind);
            for (int k : labelled(moduleTypes[static_cast<std::size_t>(type)].inputLabels))
                r->connect(unit_, k, kSource, k);
        }
        for (const SelfWire& w : wires) {
            wired.connect(unit_, w.input, kSource, 0);  // cut
            wired.connect(unit_, w.input, unit_, w.output);
        }
    }

    // Drives an input that is not self-wired, in both rigs.
    void drive(int input, std::int32_t v) {
        for (Rig* r : {&wired, &model}) r->drive(kSource, input, v);
    }
    void set(int control, std::int32_t v) {
        for (Rig* r : {&wired, &model}) r->set(unit_, control, v);
    }
    // Puts the module into a state its inputs alone may never reach, in both rigs.
    void overwriteOutput(int output, std::int32_t v) {
        for (Rig* r : {&wired, &model}) (*r)[unit_].outputs[static_cast<std::size_t>(output)] = v;
    }
    std::size_t bufferSize() { return wired[unit_].buffer.size(); }
    void setCell(std::size_t i, std::uint8_t v) {
        for (Rig* r : {&wired, &model}) setBufferByte((*r)[unit_], i, v);
    }
    bool selfWired(int input) const {
        for (const SelfWire& w : wires_)
            if (w.input == input) return true;
        return false;
    }

    // One frame of each; describes the first difference.
    testing::AssertionResult step() {
        for (const SelfWire& w : wires_)
            model.drive(kSource, w.input, model[unit_].outputs[static_cast<std::size_t>(w.output)]);
        const StereoFrame a = wired.step();
        const StereoFrame b = model.step();
        if (!(a == b))
            return testing::AssertionFailure() << "sample: self-wired " << a.left << "/" << a.right
                                               << ", model " << b.left << "/" << b.right;
        const Module& x = wired[unit_];
        const Module& y = model[unit_];
        for (int k = 0; k < kNumOutputs; ++k)
            if (x.outputs[k] != y.outputs[k])
                return testing::AssertionFailure()
                       << "output " << k << ": self-wired " << x.outputs[k] << ", model " << y.outputs[k];
        for (int k = 0; k < kNumStateWords; ++k)
            if (x.state[k] != y.state[k])
                return testing::AssertionFailure()
                       << "state " << k << ": self-wired " << x.state[k] << ", model " << y.state[k];
        if (x.buffer != y.buffer) return testing::AssertionFailure() << "buffers differ";
        return testing::AssertionSuccess();
    }

    Rig wired, model;

private:
    static constexpr int kSource = 1;
    int unit_ = 0;
    std::vector<SelfWire> wires_;
};

// Runs segments of up to 300 frames: each re-picks some controls and every driven input's
// stream, and may overwrite some outputs (an edge or a gate the module would not make by
// itself). Drum patterns are random from the start.
testing::AssertionResult runRandomly(SelfWiredPair& p, int type, std::uint32_t seed, int frames) {
    const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
    const std::vector<int> inputs = labelled(t.inputLabels);
    const std::vector<int> outputs = labelled(t.outputLabels);
    const std::vector<int> controls = labelled(t.controlLabels);
    Random r(seed);
    if (type == kTypeDrm4 || type == kTypeDrm8)
        for (std::size_t i = 0; i < p.bufferSize(); ++i) p.setCell(i, r.oneIn(3) ? 1 : 0);
    std::array<Stream, kNumInputs> streams{};
    for (int frame = 0; frame < frames;) {
        for (int k : controls)
            if (r.oneIn(2)) p.set(k, r.oneIn(3) ? r.value() : r.below(32768));
        for (int k : inputs) streams[static_cast<std::size_t>(k)].pick(r);
        for (int k : outputs)
            if (r.oneIn(6)) p.overwriteOutput(k, r.oneIn(2) ? r.value() : 32767 * r.below(2));
        for (int end = frame + 1 + r.below(300); frame < end && frame < frames; ++frame) {
            for (int k : inputs)
                if (!p.selfWired(k)) p.drive(k, streams[static_cast<std::size_t>(k)].next(r));
            testing::AssertionResult same = p.step();
            if (!same) return same << " at frame " << frame;
        }
    }
    return testing::AssertionSuccess();
}

// Cases where the step writes an output before it comes to the input that reads it
// (clocked modules, TRIG, PAN), beside some where it does not (FF1 -Tgl <- -Q, SEQ Clk <-
// Out), and one module of every other family that feeds its own outputs back.
struct SelfWiredCase {
    const char* key;
    std::int32_t kind;  // 0: the type's own
    std::vector<SelfWire> wires;
};

const SelfWiredCase kCases[] = {
    {"CNT", 0, {{7, 0}}},                  // Rst <- :2
    {"CNT", 0, {{0, 1}, {7, 6}}},          // Clk <- :3, Rst <- :8
    {"BIN", 0, {{0, 0}}},                  // -Clk <- :2
    {"BIN", 0, {{0, 2}, {7, 3}}},          // -Clk <- :8, Rst <- :16
    {"FF1", 0, {{1, 0}}},                  // -Tgl <- Q
    {"FF1", 0, {{1, 1}, {0, 1}}},          // -Tgl <- -Q, Set <- -Q
    {"FF2", 0, {{2, 1}}},                  // -Clk <- -Q
    {"FF2", 0, {{2, 0}, {1, 1}, {3, 0}}},  // -Clk <- Q, J <- -Q, K <- Q
    {"SEQ", 0, {{7, 7}}},                  // Rst <- Rst
    {"SEQ", 0, {{0, 0}}},                  // Clk <- Out
    {"SQ8", 0, {{3, 3}}},                  // Rst <- Rst
    {"SQ8", 0, {{0, 3}}},                  // Clk <- Rst
    {"SEL8", 0, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},  // In k <- G k
    {"SEL8", 0, {{0, 1}, {4, 0}}},                                                  // Clk <- G1, In4 <- Sel
    {"SEL16", 0, {{1, 1}, {2, 3}, {9, 9}, {16, 16}, {17, 16}}},  // In1, 2, 9, 16 <- G1, 3, 9, 16; Rst <- G16
    {"SEL16", 0, {{0, 1}, {5, 0}, {17, 2}}},                     // Clk <- G1, In5 <- Sel, Rst <- G2
    {"TRIG", 0, {{1, 1}}},                                       // T-off <- 1shot
    {"TRIG", 0, {{3, 1}, {0, 0}}},                               // Gate <- 1shot, T-on <- Gate
    {"PAN", 0, {{0, 0}}},                                        // In <- left
    {"PAN", 0, {{0, 1}, {1, 0}}},                                // In <- right, Ctr <- left
    {"OSC", oscKind(OscWaveform::Pulse), {{3, 0}, {6, 0}}},  // PW <- out, Sync <- out
    {"MOS", 0, {{0, 0}, {2, 2}}},                                // FM <- Tri, PW <- Pls
    {"MX3", 0, {{1, 0}}},                                        // In2 <- out
    {"MMF", 0, {{0, 4}, {6, 3}}},                                // In <- HP, Q <- BP
    {"GLI", 0, {{1, 0}}},                                        // Spd <- out
    {"S/H", 0, {{2, 0}}},                                        // Trig <- Out
    {"AD2", 0, {{1, 0}}},                                        // second input <- out: an integrator
    {"DLY", 0, {{1, 1}, {2, 0}}},                                // Len <- dly, Fdb <- mix
    {"DRM4", 0, {{0, 0}, {1, 2}, {4, 6}}},                       // S0 <- Gt1, S1 <- Gt2, -OE <- Gt4
};

TEST(SelfWired, CasesAgreeWithTheModel) {
    std::uint32_t seed = 1;
    for (const SelfWiredCase& c : kCases) {
        SCOPED_TRACE(c.key);
        for (int run = 0; run < 3; ++run, ++seed) {
            SelfWiredPair p(typeOf(c.key), c.kind, c.wires);
            EXPECT_TRUE(runRandomly(p, typeOf(c.key), seed, 3000)) << "seed " << seed;
        }
    }
}

// Every type with an algorithm (each OSC waveform apart), each input wired to a random own
// output with the odds seed/4: from a few self-wired inputs up to all of them.
TEST(SelfWired, EveryKindAgreesWithTheModel) {
    for (int type = 0; type < kNumModuleTypes; ++type) {
        const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
        const std::vector<int> inputs = labelled(t.inputLabels);
        const std::vector<int> outputs = labelled(t.outputLabels);
        std::vector<std::int32_t> kinds{type};
        if (type == kTypeOsc) kinds = {84, 85, 86, 87, 88, 89};
        for (std::int32_t kind : kinds) {
            if (kindFunction(kind) == nullptr || inputs.empty() || outputs.empty()) continue;
            for (std::uint32_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(testing::Message() << t.key << ", kind " << kind << ", seed " << seed);
                Random r(seed * 1000 + static_cast<std::uint32_t>(kind));
                std::vector<SelfWire> wires;
                for (int k : inputs)
                    if (r.below(4) < static_cast<std::int32_t>(seed))
                        wires.push_back({k, outputs[static_cast<std::size_t>(
                                                r.below(static_cast<std::int32_t>(outputs.size())))]});
                if (wires.empty()) wires.push_back({inputs[0], outputs[0]});
                SelfWiredPair p(type, kind, wires);
                EXPECT_TRUE(runRandomly(p, type, seed, 1500));
            }
        }
    }
}

}  // namespace
}  // namespace ww::test
