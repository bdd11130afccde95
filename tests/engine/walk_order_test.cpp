// renderBlock runs modules of one kind back to back where the connections allow; the
// slot-order walk is the reference. Random patches of every family, with cables in both
// directions, shared noise, aux buses and free slots, must give the same samples and
// leave every output and state word the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/Synth.h"

namespace ww {
namespace {

class Random {
public:
    explicit Random(std::uint32_t seed) : s_(seed * 2654435761u + 1u) {}
    std::uint32_t below(std::uint32_t n) {
        s_ = s_ * 1664525u + 1013904223u;
        return (s_ >> 8) % n;
    }
    std::int32_t signal() {
        // Mostly musical values, sometimes full-scale or far outside the 16-bit range.
        switch (below(4)) {
            case 0: return static_cast<std::int32_t>(below(65536)) - 32768;
            case 1: return static_cast<std::int32_t>(below(32768));
            case 2: return static_cast<std::int32_t>(below(22001));
            default: return static_cast<std::int32_t>(below(0xFFFFFFu)) - 0x800000;
        }
    }

private:
    std::uint32_t s_;
};

// Builds the same patch for the same seed: `modules` modules of random types (some
// deleted again, leaving free slots), random OSC waveforms, controls and drum cells, and
// each present input wired with probability 1/2 to a random output of a random slot.
void buildRandomPatch(Synth& synth, std::uint32_t seed, int modules) {
    ModuleTable& t = synth.modules();
    Random rnd(seed);
    // Types with an algorithm, some more than once so that batches form; 2 and 47 have none.
    static constexpr int kTypes[] = {2,  3,  3,  3,  4,  5,  6,  7,  8,  9,  10, 11, 14, 17, 18, 19, 20, 21,
                                     27, 28, 34, 35, 36, 37, 38, 39, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                                     52, 53, 54, 55, 56, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
                                     72, 73, 74, 75, 76, 76, 77, 78, 78, 79, 79, 80, 81};
    std::vector<int> slots;
    for (int i = 0; i < modules; ++i) {
        const int type = kTypes[rnd.below(std::size(kTypes))];
        const int slot = t.allocateModule(type);
        if (slot == 0) break;
        slots.push_back(slot);
        Module& m = t[slot];
        if (type == kTypeOsc) setKind(m, kKindOscBase + static_cast<std::int32_t>(rnd.below(6)));
        for (int k = 0; k < kNumControls; ++k)
            if (rnd.below(2) == 0) setControl(m, k, rnd.signal());
        for (std::size_t i = 0; i < m.buffer.size() && type >= kTypeDrm4; ++i)
            setBufferByte(m, i, static_cast<std::uint8_t>(rnd.below(2)));
    }
    for (int slot : slots) {
        if (rnd.below(12) == 0) t.deleteModule(slot);
    }
    for (int slot : slots) {
        const ModuleType& mt = moduleTypes[static_cast<std::size_t>(t[slot].type)];
        for (int in = 0; in < kNumInputs; ++in) {
            if (mt.inputLabels[static_cast<std::size_t>(in)] == nullptr || rnd.below(2) == 0) continue;
            const int source = slots[rnd.below(static_cast<std::uint32_t>(slots.size()))];
            const ModuleType& st = moduleTypes[static_cast<std::size_t>(t[source].type)];
            std::vector<int> outputs;
            for (int out = 0; out < kNumOutputs; ++out)
                if (st.outputLabels[static_cast<std::size_t>(out)] != nullptr) outputs.push_back(out);
            if (!outputs.empty())
                t.toggleConnection(slot, in, source, outputs[rnd.below(static_cast<std::uint32_t>(outputs.size()))], 0);
        }
    }
}

void expectSameModules(const Synth& a, const Synth& b) {
    for (int slot = 0; slot < kNumSlots; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(a.modules()[slot].outputs, b.modules()[slot].outputs);
        ASSERT_EQ(a.modules()[slot].state, b.modules()[slot].state);
    }
}

TEST(WalkOrder, RandomPatchesMatchTheSlotOrderWalk) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const int modules = seed % 3 == 0 ? kLastModuleSlot : static_cast<int>(10 + seed * 3);
        Synth batched, reference;
        buildRandomPatch(batched, seed, modules);
        buildRandomPatch(reference, seed, modules);
        std::vector<std::int16_t> a(128), b(128);
        for (int block = 0; block < 4; ++block) {
            SCOPED_TRACE(block);
            batched.renderBlock(a.data(), 128);
            reference.renderBlockInSlotOrder(b.data(), 128);
            ASSERT_EQ(a, b);
            expectSameModules(batched, reference);
            // Between blocks the user changes the table: a waveform, a deleted module.
            Random edit(seed * 31 + static_cast<std::uint32_t>(block));
            const int slot = 1 + static_cast<int>(edit.below(kLastModuleSlot));
            const std::int32_t waveform = static_cast<std::int32_t>(edit.below(6));
            for (Synth* s : {&batched, &reference}) {
                if (block == 1 && s->modules()[slot].type == kTypeOsc)
                    setKind(s->modules()[slot], kKindOscBase + waveform);
                if (block == 2) s->modules().deleteModule(slot);
            }
        }
        EXPECT_EQ(batched.noise().seed, reference.noise().seed);
    }
}

}  // namespace
}  // namespace ww
