// renderBlock, the production walk, against renderBlockPlain, the reference: two synths
// built and edited alike must give the same samples, and after every block the same kind,
// outputs, state and buffer in every slot and the same noise generator. The patches line
// up modules of one kind (OSC, ECF, ECA voices) next to every other type of the catalogue,
// with cables from lower and higher slots, from a module's own outputs and from one source
// to many inputs, hand-driven sources at the extremes, and edits between blocks of every
// size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "support/voices.h"
#include "patch/OscWaveform.h"

namespace ww {
namespace {

constexpr int kOsc = kTypeOsc, kAdd2 = kTypeAd2, kAdd8 = kTypeAd8, kOr2 = kTypeLor, kOr8 = kTypeOr8,
              kAnd2 = kTypeAnd, kAnd8 = kTypeAnd8, kMx8 = kTypeMx8, kOut = kTypeOut, kOuts = kTypeOuts,
              kEcf = kTypeEcf, kEca = kTypeEca, kLastType = kNumModuleTypes - 1;
constexpr std::int32_t kSine = 84, kTriangle = 85, kSaw = 86, kInactive = 87, kPulse = 88, kNoise = 89;
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kEdges[] = {kMin32, kMax32, -32768, 32767, -32767, -1, 0, 1, 21000, 22000};

class Random {
public:
    explicit Random(std::uint32_t seed) : g_(seed) {}
    int below(int n) { return static_cast<int>(g_() % static_cast<std::uint32_t>(n)); }
    bool oneIn(int n) { return below(n) == 0; }
    template <typename T, std::size_t N>
    T pick(const T (&values)[N]) {
        return values[below(static_cast<int>(N))];
    }
    int pick(const std::vector<int>& values) {
        return values[static_cast<std::size_t>(below(static_cast<int>(values.size())))];
    }
    // A control or signal value: mostly in the 16-bit range, often at an edge or far outside.
    std::int32_t value() {
        switch (below(5)) {
            case 0: return pick(kEdges);
            case 1: return static_cast<std::int32_t>(g_());
            case 2: return below(32768);
            default: return below(65536) - 32768;
        }
    }
    // Even block sizes from one frame to 512 frames, the usual powers of two among them.
    int blockSize() {
        static constexpr int kSizes[] = {2, 4, 6, 8, 14, 16, 30, 64, 126, 128, 256, 512, 1024};
        return oneIn(2) ? pick(kSizes) : 2 * (1 + below(512));
    }

private:
    std::mt19937 g_;
};

const ModuleType& typeOf(int type) { return moduleTypes[static_cast<std::size_t>(type)]; }

template <std::size_t N>
std::vector<int> present(const std::array<Label, N>& labels) {
    std::vector<int> slots;
    for (std::size_t i = 0; i < N; ++i)
        if (labels[i] != nullptr) slots.push_back(static_cast<int>(i));
    return slots;
}

// Two synths that receive the same edits: `fast` renders with renderBlock, `plain` with
// renderBlockPlain.
struct Twin {
    Synth fast, plain;

    const ModuleTable& table() const { return plain.modules(); }
    template <typename Edit>
    void edit(Edit e) {
        e(fast.modules());
        e(plain.modules());
    }

    int add(int type) {
        const int slot = fast.modules().allocateModule(type);
        EXPECT_EQ(plain.modules().allocateModule(type), slot);
        return slot;
    }
    void toggle(int target, int input, int source, int output) {
        edit([&](ModuleTable& t) { t.toggleConnection(target, input, source, output, 0); });
    }
    void set(int slot, int k, std::int32_t v) {
        edit([&](ModuleTable& t) { setControl(t[slot], k, v); });
    }
    void kind(int slot, std::int32_t kind) {
        edit([&](ModuleTable& t) { setKind(t[slot], kind); });
    }
    void drive(int slot, int output, std::int32_t v) {
        edit([&](ModuleTable& t) { t[slot].outputs[static_cast<std::size_t>(output)] = v; });
    }
    // Used slots of the type, or of every type when `type` is 0.
    std::vector<int> slots(int type = 0) const {
        std::vector<int> found;
        for (int s = kFirstModuleSlot; s <= kLastModuleSlot; ++s)
            if (table()[s].type != kTypeEmpty && (type == 0 || table()[s].type == type)) found.push_back(s);
        return found;
    }

    // Renders n values with each walk; describes the first difference in the samples, then
    // in the slots and the noise generator.
    testing::AssertionResult render(int n) {
        std::vector<std::int16_t> a(static_cast<std::size_t>(n), 0x5555),
            b(static_cast<std::size_t>(n), 0x2aaa);
        fast.renderBlock(a.data(), n);
        plain.renderBlockPlain(b.data(), n);
        for (int i = 0; i < n; ++i)
            if (a[i] != b[i])
                return testing::AssertionFailure() << "frame " << i / 2 << (i % 2 == 0 ? " left" : " right")
                                                   << ": renderBlock " << a[i] << ", plain " << b[i];
        for (int s = 0; s < kNumSlots; ++s) {
            const Module& x = fast.modules()[s];
            const Module& y = plain.modules()[s];
            auto differs = [&](const char* what, int k, std::int32_t u, std::int32_t v) {
                return testing::AssertionFailure()
                       << "slot " << s << " (type " << y.type << ", kind " << y.kind << ") " << what << "["
                       << k << "]: renderBlock " << u << ", plain " << v;
            };
            if (x.kind != y.kind) return differs("kind", 0, x.kind, y.kind);
            for (int k = 0; k < kNumOutputs; ++k)
                if (x.outputs[k] != y.outputs[k]) return differs("outputs", k, x.outputs[k], y.outputs[k]);
            for (int k = 0; k < kNumStateWords; ++k)
                if (x.state[k] != y.state[k]) return differs("state", k, x.state[k], y.state[k]);
            if (x.buffer.size() != y.buffer.size())
                return differs("buffer size", 0, static_cast<int>(x.buffer.size()),
                               static_cast<int>(y.buffer.size()));
            if (x.buffer != y.buffer) {
                const auto [u, v] = std::mismatch(x.buffer.begin(), x.buffer.end(), y.buffer.begin());
                return differs("buffer", static_cast<int>(u - x.buffer.begin()), *u, *v);
            }
        }
        if (fast.noise().seed != plain.noise().seed || fast.noise().counter != plain.noise().counter)
            return testing::AssertionFailure()
                   << "noise seed/counter: renderBlock " << fast.noise().seed << "/" << fast.noise().counter
                   << ", plain " << plain.noise().seed << "/" << plain.noise().counter;
        return testing::AssertionSuccess();
    }
};

// Two pulse OSCs as gate clocks, each at lowestHz plus a random 0..spread-1 Hz.
std::array<int, 2> addPulseClocks(Twin& t, Random& rnd, double lowestHz, int spread) {
    std::array<int, 2> clocks{};
    for (int& clock : clocks) {
        clock = t.add(kOsc);
        t.kind(clock, kPulse);
        t.set(clock, 0, bench::pitchForHz(t.plain.tables(), lowestHz + rnd.below(spread)));
    }
    return clocks;
}

// Connects input `in` of `target` (disconnected) to a labelled output of a random used
// slot, lower or higher; one time in `selfOneIn` to one of the target's own outputs.
void wireInput(Twin& t, Random& rnd, int target, int in, int selfOneIn = 8) {
    const std::vector<int> used = t.slots();
    const int source = rnd.oneIn(selfOneIn) ? target : rnd.pick(used);
    const std::vector<int> outs = present(typeOf(t.table()[source].type).outputLabels);
    if (!outs.empty()) t.toggle(target, in, source, rnd.pick(outs));
}

void wireRandomly(Twin& t, Random& rnd, int slot, int oneIn, int selfOneIn) {
    for (int in : present(typeOf(t.table()[slot].type).inputLabels))
        if (t.table()[slot].srcModule[static_cast<std::size_t>(in)] == 0 && rnd.oneIn(oneIn))
            wireInput(t, rnd, slot, in, selfOneIn);
}

// A new module's random controls, waveform and drum pattern.
void randomizeModule(Twin& t, Random& rnd, int slot) {
    const Module& m = t.table()[slot];
    if (m.type == kOsc) t.kind(slot, kKindOscBase + rnd.below(kNumOscWaveforms));
    for (int k : present(typeOf(m.type).controlLabels))
        if (rnd.oneIn(2)) t.set(slot, k, rnd.value());
    for (std::size_t i = 0; i < m.buffer.size() && m.type >= kTypeDrm4; ++i)
        if (rnd.oneIn(3)) t.edit([&](ModuleTable& table) { setBufferByte(table[slot], i, 1); });
}

void driveSources(Twin& t, Random& rnd) {
    for (int s : t.slots(kTypeUnknown))
        for (int k = 0; k < 8; ++k)
            if (rnd.oneIn(2)) t.drive(s, k, rnd.oneIn(3) ? rnd.pick(kEdges) : rnd.value());
}

// Voices of OSC -> ECF -> ECA, in slot order or grouped by kind, gated from one clock:
// either clean (one waveform, each voice's modules fed lane by lane from the one before,
// at times the later voices' OSCs all modulated by one earlier OSC) or messy (mixed
// waveforms, cables between the lanes of a kind and from higher slots); in both, cables
// from a module's own outputs. Then mixers and outputs, and modules of every type wired at
// random, or none. One cable in `selfOneIn` comes from the reader's own outputs; below 8,
// the voices' own cables are likelier too, and the OSCs feed one input from their own
// output, at times in every lane alike.
void buildRandomPatch(Twin& t, Random& rnd, int selfOneIn) {
    const bool selfWired = selfOneIn < 8;
    const int voiceSelfOneIn = selfWired ? 2 : 4;
    const bool everyLane = selfWired && rnd.oneIn(2);
    const int oscSelfInput = selfWired ? rnd.pick({2, 3, 5, 6}) : 0;
    // Gates: a hand-driven source or one of two pulse clocks, which the engine may compute
    // side by side and then has to hand to every voice each frame.
    const int gateSource = t.add(kTypeUnknown);
    const std::array<int, 2> clocks = addPulseClocks(t, rnd, 2.0, 40);
    const int gate = rnd.oneIn(3) ? gateSource : clocks[0];
    const int ecaGate = rnd.oneIn(2) ? gate : clocks[1];

    const int voices = 1 + rnd.below(40);
    const bool clean = rnd.oneIn(2);
    const int split = clean && voices > 1 && rnd.oneIn(2) ? 1 + rnd.below(voices - 1) : 0;
    std::vector<int> osc(static_cast<std::size_t>(voices)), ecf(osc), eca(osc);
    if (rnd.oneIn(3)) {
        for (int& s : osc) s = t.add(kOsc);
        for (int& s : ecf) s = t.add(kEcf);
        for (int& s : eca) s = t.add(kEca);
    } else {
        for (int v = 0; v < voices; ++v) {
            osc[static_cast<std::size_t>(v)] = t.add(kOsc);
            ecf[static_cast<std::size_t>(v)] = t.add(kEcf);
            eca[static_cast<std::size_t>(v)] = t.add(kEca);
        }
    }
    static constexpr std::int32_t kVoiceWaves[] = {kSine, kTriangle, kSaw,      kPulse,
                                                   kSaw,  kPulse,    kInactive, kNoise};
    const std::int32_t commonWave = clean || rnd.oneIn(3) ? rnd.pick({kSine, kTriangle, kSaw, kPulse}) : 0;
    for (int v = 0; v < voices; ++v) {
        const auto i = static_cast<std::size_t>(v);
        t.kind(osc[i], commonWave != 0 ? commonWave : rnd.pick(kVoiceWaves));
        t.set(osc[i], 0, rnd.oneIn(4) ? rnd.value() : 12000 + rnd.below(16000));
        for (int k : {2, 4})
            if (rnd.oneIn(3)) t.set(osc[i], k, rnd.value());
        for (int k = 0; k < 10; ++k) t.set(ecf[i], k, rnd.oneIn(5) ? rnd.value() : rnd.below(32768));
        for (int k = 0; k < 8; ++k) t.set(eca[i], k, rnd.oneIn(5) ? rnd.value() : rnd.below(32768));
        t.toggle(ecf[i], 0, osc[i], 0);
        t.toggle(eca[i], 0, ecf[i], !clean && rnd.oneIn(4) ? rnd.below(3) : 0);
        t.toggle(ecf[i], 7, gate, 0);
        t.toggle(eca[i], 7, ecaGate, 0);
        // The module's own previous output.
        if (everyLane || rnd.oneIn(voiceSelfOneIn)) t.toggle(ecf[i], 2, ecf[i], everyLane ? 1 : rnd.below(3));
        if (everyLane || rnd.oneIn(voiceSelfOneIn)) t.toggle(eca[i], 3, eca[i], 0);
        if (everyLane || (selfWired && rnd.oneIn(2))) t.toggle(osc[i], oscSelfInput, osc[i], 0);
        if (split > 0 && v >= split) t.toggle(osc[i], 0, osc[static_cast<std::size_t>(split - 1)], 0);
        if (clean) continue;
        // Within a kind: this frame's value of the previous lane, the next lane's previous
        // frame.
        if (v > 0 && rnd.oneIn(4)) t.toggle(osc[i], 0, osc[i - 1], 0);
        if (v > 0 && rnd.oneIn(4)) t.toggle(ecf[i], 1, ecf[i - 1], rnd.below(3));
        if (v > 0 && rnd.oneIn(4)) t.toggle(eca[i], 1, eca[i - 1], 0);
        if (v + 1 < voices && rnd.oneIn(4)) t.toggle(osc[i], 6, osc[i + 1], 0);
        if (v + 1 < voices && rnd.oneIn(4)) t.toggle(ecf[i], 3, eca[i + 1], 0);
    }
    // One hand-driven or oscillating source into the same input of every voice, the first
    // time a hand-driven one into the OSCs' FM.
    const int lfo = t.add(kOsc);
    t.kind(lfo, kKindOscBase + rnd.below(kNumOscWaveforms));
    t.set(lfo, 0, rnd.below(20000));
    for (int round = 0; round < 4; ++round) {
        const int type = round == 0 ? kOsc : rnd.pick({kOsc, kEcf, kEca});
        const std::vector<int>& lanes = type == kOsc ? osc : type == kEcf ? ecf : eca;
        const int in = round == 0 ? 1 : rnd.pick(present(typeOf(type).inputLabels));
        const int source = round != 0 && rnd.oneIn(2) ? lfo : gateSource;
        const int output = source == lfo ? 0 : 2 + rnd.below(6);
        for (int s : lanes)
            if (t.table()[s].srcModule[static_cast<std::size_t>(in)] == 0) t.toggle(s, in, source, output);
    }
    // MX8s of eight ECAs each, two MX8s to each OUT.
    std::vector<int> mixers;
    for (std::size_t first = 0; first < eca.size(); first += 8) {
        const int mx = t.add(kMx8);
        for (std::size_t k = 0; k < 8 && first + k < eca.size(); ++k) {
            t.set(mx, static_cast<int>(k), 12000 + rnd.below(16000));
            t.toggle(mx, static_cast<int>(k), eca[first + k], 0);
        }
        mixers.push_back(mx);
    }
    for (std::size_t i = 0; i < mixers.size(); i += 2) {
        const int out = t.add(kOut);
        t.toggle(out, 0, mixers[i], 0);
        if (i + 1 < mixers.size()) t.toggle(out, 6, mixers[i + 1], 0);
    }

    // Everything else, a third of it more of the batched kinds; sometimes up to a full
    // table, sometimes nothing.
    const int others = rnd.oneIn(4) ? kLastModuleSlot : rnd.oneIn(3) ? 0 : 10 + rnd.below(60);
    std::vector<int> added;
    for (int i = 0; i < others; ++i) {
        const int type =
            rnd.oneIn(3) ? rnd.pick({kOsc, kEcf, kEca}) : kTypeUnknown + rnd.below(kLastType - 1);
        const int slot = t.add(type);
        if (slot == 0) break;
        randomizeModule(t, rnd, slot);
        added.push_back(slot);
    }
    for (int slot : added) wireRandomly(t, rnd, slot, 2, selfOneIn);
    driveSources(t, rnd);
}

// A few controls of OSC, ECF and ECA modules changed, nothing else.
void tweakLanes(Twin& t, Random& rnd) {
    for (int i = 0; i < 3; ++i) {
        const int type = rnd.pick({kOsc, kEcf, kEca});
        const std::vector<int> lanes = t.slots(type);
        if (!lanes.empty())
            t.set(rnd.pick(lanes), rnd.pick(present(typeOf(type).controlLabels)), rnd.value());
    }
}

// One edit between blocks, applied to both synths.
void randomEdit(Twin& t, Random& rnd, int selfOneIn) {
    const std::vector<int> used = t.slots();
    if (used.empty()) return;
    const int slot = rnd.pick(used);
    const int type = t.table()[slot].type;
    switch (rnd.below(12)) {
        case 0:
        case 1:
        case 2: {  // a control, labelled or not, half the time of a batched kind
            const std::vector<int> lanes = t.slots(rnd.pick({kOsc, kEcf, kEca}));
            const int target = rnd.oneIn(2) && !lanes.empty() ? rnd.pick(lanes) : slot;
            const std::vector<int> controls = present(typeOf(t.table()[target].type).controlLabels);
            const int k = controls.empty() || rnd.oneIn(8) ? rnd.below(kNumControls) : rnd.pick(controls);
            t.set(target, k, rnd.value());
            break;
        }
        case 3:
        case 4: {  // an OSC waveform
            const std::vector<int> oscs = t.slots(kOsc);
            if (!oscs.empty()) t.kind(rnd.pick(oscs), kKindOscBase + rnd.below(kNumOscWaveforms));
            break;
        }
        case 5:
        case 6: {  // a cable: cut, cut and rewired elsewhere, or new
            const std::vector<int> inputs = present(typeOf(type).inputLabels);
            if (inputs.empty()) break;
            const int in = rnd.pick(inputs);
            const Module& m = t.table()[slot];
            if (m.srcModule[static_cast<std::size_t>(in)] != 0) {
                t.toggle(slot, in, 0, 0);
                if (rnd.oneIn(2)) wireInput(t, rnd, slot, in, selfOneIn);
            } else {
                wireInput(t, rnd, slot, in, selfOneIn);
            }
            break;
        }
        case 7:  // a module deleted
            t.edit([&](ModuleTable& table) { table.deleteModule(slot); });
            break;
        case 8:
        case 9: {  // a module created in the first free slot, or one replaced by a new module of its type
            int newType =
                rnd.oneIn(2) ? rnd.pick({kOsc, kEcf, kEca}) : kTypeUnknown + rnd.below(kLastType - 1);
            if (rnd.oneIn(2)) {
                t.edit([&](ModuleTable& table) { table.deleteModule(slot); });
                newType = type;
            }
            const int added = t.add(newType);
            if (added == 0) break;
            randomizeModule(t, rnd, added);
            wireRandomly(t, rnd, added, 2, selfOneIn);
            break;
        }
        case 10: {  // an adder, OR, AND or OUT resized in place
            auto resize = [&](int first, int last) {
                if (type < first || type > last) return;
                const int newType = first + rnd.below(last - first + 1);
                t.edit([&](ModuleTable& table) { table.changeType(slot, newType); });
            };
            resize(kAdd2, kAdd8);
            resize(kOr2, kOr8);
            resize(kAnd2, kAnd8);
            resize(kOut, kOuts);
            break;
        }
        default: t.edit([](ModuleTable& table) { table.resetModules(); }); break;
    }
}

void randomPatchesWithEdits(std::uint32_t firstSeed, std::uint32_t lastSeed, int selfOneIn) {
    constexpr int kFramesPerSeed = 4000;
    for (std::uint32_t seed = firstSeed; seed <= lastSeed; ++seed) {
        Random rnd(seed);
        Twin t;
        buildRandomPatch(t, rnd, selfOneIn);
        int frames = 0;
        for (int block = 0; frames < kFramesPerSeed; ++block) {
            const int n = rnd.blockSize();
            ASSERT_TRUE(t.render(n)) << "seed " << seed << ", block " << block << " of " << n / 2
                                     << " frames, after " << frames << " frames";
            frames += n / 2;
            // Often no edit at all, so that consecutive blocks run the same table; often
            // only controls of the batched kinds or the hand-driven sources change.
            for (int e = rnd.below(5) - 1; e > 0; --e) randomEdit(t, rnd, selfOneIn);
            if (rnd.oneIn(3)) tweakLanes(t, rnd);
            if (rnd.oneIn(2)) driveSources(t, rnd);
        }
    }
}

TEST(PlanExactness, RandomPatchesWithEditsBetweenBlocks) { randomPatchesWithEdits(1, 12, 8); }

// Half of the random cables from the reader's own outputs: the lanes must read them as the
// plain walk does, the previous frame's value.
TEST(PlanExactness, RandomPatchesMostlySelfWired) { randomPatchesWithEdits(101, 108, 2); }

// Voices as a player builds them: two pulse clocks, one gating the filters and one the
// amplifiers, then OSC -> ECF -> ECA voices, in slot order or grouped by kind, where one
// voice's OSC may modulate the pitch of all later voices; MX8s and OUTs. Between blocks
// the controls, the hand-driven sources and, now and then, the modulating OSC's waveform
// change.
struct VoiceCase {
    int voices;
    int modulator;  // the voice whose OSC feeds FM 1 of every later voice, or -1
    bool grouped;
    std::int32_t wave;
};

TEST(PlanExactness, VoiceLayoutsWithEditsBetweenBlocks) {
    const VoiceCase kCases[] = {{3, -1, false, kSaw},      {9, -1, true, kSine},   {17, 4, true, kTriangle},
                                {24, 11, true, kSaw},      {13, 2, false, kPulse}, {40, 0, true, kSine},
                                {33, 30, true, kTriangle}, {8, 6, false, kSaw}};
    for (const VoiceCase& vc : kCases) {
        SCOPED_TRACE(testing::Message() << vc.voices << " voices, modulator " << vc.modulator << ", grouped "
                                        << vc.grouped << ", waveform " << vc.wave);
        Twin t;
        Random rnd(static_cast<std::uint32_t>(vc.voices * 100 + vc.modulator));
        const int source = t.add(kTypeUnknown);
        const std::array<int, 2> clocks = addPulseClocks(t, rnd, 5.0, 20);
        const auto n = static_cast<std::size_t>(vc.voices);
        std::vector<int> osc(n), ecf(n), eca(n);
        if (vc.grouped) {
            for (int& s : osc) s = t.add(kOsc);
            for (int& s : ecf) s = t.add(kEcf);
            for (int& s : eca) s = t.add(kEca);
        } else {
            for (std::size_t v = 0; v < n; ++v) {
                osc[v] = t.add(kOsc);
                ecf[v] = t.add(kEcf);
                eca[v] = t.add(kEca);
            }
        }
        for (std::size_t v = 0; v < n; ++v) {
            t.kind(osc[v], vc.wave);
            t.set(osc[v], 0, 14000 + rnd.below(12000));
            for (int k = 0; k < 10; ++k) t.set(ecf[v], k, rnd.below(32768));
            for (int k = 0; k < 8; ++k) t.set(eca[v], k, rnd.below(32768));
            t.toggle(ecf[v], 0, osc[v], 0);
            t.toggle(eca[v], 0, ecf[v], 0);
            t.toggle(ecf[v], 7, clocks[0], 0);
            t.toggle(eca[v], 7, clocks[1], 0);
            t.toggle(osc[v], 5, source, 0);  // AM
            if (vc.modulator >= 0 && static_cast<int>(v) > vc.modulator)
                t.toggle(osc[v], 0, osc[static_cast<std::size_t>(vc.modulator)], 0);
        }
        for (std::size_t first = 0; first < n; first += 8) {
            const int mx = t.add(kMx8);
            for (std::size_t k = 0; k < 8 && first + k < n; ++k) {
                t.set(mx, static_cast<int>(k), 16000);
                t.toggle(mx, static_cast<int>(k), eca[first + k], 0);
            }
            const int out = t.add(kOut);
            t.toggle(out, first % 16 == 0 ? 0 : 6, mx, 0);
        }
        for (int block = 0, frames = 0; frames < 3000; ++block) {
            const int size = rnd.blockSize();
            ASSERT_TRUE(t.render(size))
                << "block " << block << " of " << size / 2 << " frames, after " << frames << " frames";
            frames += size / 2;
            if (rnd.oneIn(2)) tweakLanes(t, rnd);
            if (rnd.oneIn(2)) driveSources(t, rnd);
            if (vc.modulator >= 0 && rnd.oneIn(6))
                t.kind(osc[static_cast<std::size_t>(vc.modulator)],
                       rnd.oneIn(2) ? vc.wave : kKindOscBase + rnd.below(kNumOscWaveforms));
        }
    }
}

// Renders `frames` frames in blocks of varied sizes; false after the first difference.
bool renderAndCompare(Twin& t, Random& rnd, int frames, const char* stage) {
    for (int done = 0, block = 0; done < frames; ++block) {
        const int n = rnd.blockSize();
        const testing::AssertionResult same = t.render(n);
        EXPECT_TRUE(same) << stage << ", block " << block << " of " << n / 2 << " frames";
        if (!same) return false;
        done += n / 2;
    }
    return true;
}

// The two benchmark patches, then the same patches after waveform switches, cables cut and
// added, a module replaced and a reset.
void benchPatchThroughEdits(void (*build)(Synth&), std::uint32_t seed) {
    Twin t;
    build(t.fast);
    build(t.plain);
    Random rnd(seed);
    if (!renderAndCompare(t, rnd, 3000, "as built")) return;
    const std::vector<int> oscs = t.slots(kOsc);
    for (int i = 0; i < 8; ++i) t.kind(rnd.pick(oscs), kKindOscBase + rnd.below(kNumOscWaveforms));
    if (!renderAndCompare(t, rnd, 1500, "after waveform switches")) return;
    const std::vector<int> used = t.slots();
    for (int i = 0; i < 6; ++i) {
        const int slot = rnd.pick(used);
        const std::vector<int> inputs = present(typeOf(t.table()[slot].type).inputLabels);
        if (inputs.empty()) continue;
        const int in = rnd.pick(inputs);
        if (t.table()[slot].srcModule[static_cast<std::size_t>(in)] != 0)
            t.toggle(slot, in, 0, 0);
        else
            wireInput(t, rnd, slot, in);
    }
    if (!renderAndCompare(t, rnd, 1500, "after cable changes")) return;
    const int replaced = rnd.pick(t.slots(kEcf));
    t.edit([&](ModuleTable& table) { table.deleteModule(replaced); });
    ASSERT_EQ(t.add(kEcf), replaced);
    t.toggle(replaced, 0, rnd.pick(oscs), 0);
    if (!renderAndCompare(t, rnd, 1500, "after an ECF replaced")) return;
    t.edit([](ModuleTable& table) { table.resetModules(); });
    renderAndCompare(t, rnd, 1500, "after resetModules");
}

TEST(PlanExactness, BenchVoicePatchThroughEdits) {
    benchPatchThroughEdits([](Synth& s) { bench::buildVoices(s, 64); }, 101);
}

TEST(PlanExactness, BenchFullTableThroughEdits) { benchPatchThroughEdits(bench::buildFullTable, 202); }

// Mixers side by side: MX3, MX4 and MX8 in groups large enough to run as batches, their
// inputs from voices computed in lanes, from other mixers below and above, from their own
// output, from hand-driven sources at the extremes, or unconnected, at levels anywhere.
// Between blocks: levels, cables and the sources change.
TEST(PlanExactness, MixerBatchesWithEditsBetweenBlocks) {
    constexpr int kMx3 = kTypeMx3, kMx4 = kTypeMx4;
    for (std::uint32_t seed = 301; seed <= 308; ++seed) {
        Random rnd(seed);
        Twin t;
        const int source = t.add(kTypeUnknown);
        const std::array<int, 2> clocks = addPulseClocks(t, rnd, 2.0, 40);
        std::vector<int> voices;
        for (int v = 0; v < 12; ++v) {
            const int osc = t.add(kOsc);
            const int eca = t.add(kEca);
            t.set(osc, 0, 12000 + rnd.below(16000));
            t.toggle(eca, 0, osc, 0);
            t.toggle(eca, 7, clocks[static_cast<std::size_t>(v % 2)], 0);
            voices.push_back(eca);
        }
        std::vector<int> mixers;
        for (int type : {kMx3, kMx4, kMx8})
            for (int i = 4 + rnd.below(9); i > 0; --i) mixers.push_back(t.add(type));
        for (int mx : mixers) {
            randomizeModule(t, rnd, mx);
            for (int in : present(typeOf(t.table()[mx].type).inputLabels)) {
                switch (rnd.below(5)) {
                    case 0: break;  // unconnected
                    case 1: t.toggle(mx, in, rnd.pick(voices), 0); break;
                    case 2: t.toggle(mx, in, source, rnd.below(8)); break;
                    default: wireInput(t, rnd, mx, in, 4); break;  // any module, or its own output
                }
            }
        }
        for (std::size_t i = 0; i < mixers.size(); i += 2) {
            const int out = t.add(kOut);
            t.toggle(out, 0, mixers[i], 0);
            if (i + 1 < mixers.size()) t.toggle(out, 6, mixers[i + 1], 0);
        }
        driveSources(t, rnd);
        for (int frames = 0, block = 0; frames < 3000; ++block) {
            const int n = rnd.blockSize();
            ASSERT_TRUE(t.render(n)) << "seed " << seed << ", block " << block << " of " << n / 2 << " frames";
            frames += n / 2;
            if (rnd.oneIn(2)) {
                const int mx = rnd.pick(mixers);
                t.set(mx, rnd.below(8), rnd.value());
            }
            if (rnd.oneIn(4)) {
                const int mx = rnd.pick(mixers);
                const int in = rnd.pick(present(typeOf(t.table()[mx].type).inputLabels));
                if (t.table()[mx].srcModule[static_cast<std::size_t>(in)] != 0) t.toggle(mx, in, 0, 0);
                else wireInput(t, rnd, mx, in, 4);
            }
            if (rnd.oneIn(2)) driveSources(t, rnd);
        }
    }
}

}  // namespace
}  // namespace ww
