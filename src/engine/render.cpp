#include <algorithm>
#include <cstdint>

#include "engine/Synth.h"
#include "engine/dispatch.h"

namespace ww {

namespace {

// Kinds that share state outside their own slot besides the frame's sums: the noise
// generator (RND, OSC triggered noise) and the aux buses (CONM2 and CONS send, AUX
// empties). They keep their order among themselves.
bool sharesState(std::int32_t kind) {
    return kind == 5 || kind == 89 || kind == 74 || kind == 75 || kind == 76;
}

bool hasAlgorithm(std::int32_t kind) {
    return visitKind(kind, [](auto) {});
}

// The slot whose output an input reads, or 0 for zeroSignal, an unset input or a value
// outside the table (a test may wire an input to its own word).
int sourceSlot(const ModuleTable& t, const std::int32_t* input) {
    const auto base = reinterpret_cast<std::uintptr_t>(&t[0]);
    const auto p = reinterpret_cast<std::uintptr_t>(input);
    if (input == nullptr || p < base || p >= base + sizeof(Module) * kNumSlots) return 0;
    return static_cast<int>((p - base) / sizeof(Module));
}

// Groups the modules up to the first end slot into batches of one kind. Running the
// batches in order computes exactly what the slot-order walk computes, because a module
// moves ahead of lower slots only past modules it has no connection with:
//   - a module that reads a lower slot (this frame's value) runs after that slot's batch;
//   - a module that a lower slot reads (the previous frame's value) runs after the
//     reader's batch;
//   - modules that share the noise generator or the aux buses keep their order;
//   - the frame's sums are wrapping additions, which do not depend on order.
// A module joins the earliest batch of its kind that these rules allow, else opens a new
// one at the end.
void buildPlan(ModuleTable& t, WalkPlan& plan) {
    std::array<std::int16_t, kNumSlots> batchOf{};   // batch of each planned slot, -1 = none
    std::array<std::int16_t, kNumSlots> notBefore{}; // lowest batch allowed by earlier readers
    std::array<std::int32_t, kNumSlots> kinds{};
    std::array<std::int32_t, kNumSlots> counts{};
    int numBatches = 0;
    int sharedAfter = 0;  // lowest batch for the next module that shares state
    int end = kFirstModuleSlot;
    for (; end < kNumSlots; ++end) {
        Module& m = t[end];
        const std::int32_t kind = loadKind(m);
        if (kind == kKindEnd) break;
        kinds[static_cast<std::size_t>(end)] = kind;
        batchOf[static_cast<std::size_t>(end)] = -1;
        if (!hasAlgorithm(kind)) continue;
        int lowest = notBefore[static_cast<std::size_t>(end)];
        for (const std::int32_t* input : m.inputs) {
            const int s = sourceSlot(t, input);
            if (s > 0 && s < end && batchOf[static_cast<std::size_t>(s)] >= 0)
                lowest = std::max(lowest, batchOf[static_cast<std::size_t>(s)] + 1);
        }
        const bool shares = sharesState(kind);
        if (shares) lowest = std::max(lowest, sharedAfter);
        int b = lowest;
        while (b < numBatches && plan.batches[static_cast<std::size_t>(b)].kind != kind) ++b;
        if (b == numBatches) {
            plan.batches[static_cast<std::size_t>(b)] = {kind, 0, 0};
            counts[static_cast<std::size_t>(b)] = 0;
            ++numBatches;
        }
        ++counts[static_cast<std::size_t>(b)];
        batchOf[static_cast<std::size_t>(end)] = static_cast<std::int16_t>(b);
        if (shares) sharedAfter = b;
        for (const std::int32_t* input : m.inputs) {
            const int s = sourceSlot(t, input);
            if (s > end) notBefore[static_cast<std::size_t>(s)] =
                static_cast<std::int16_t>(std::max<int>(notBefore[static_cast<std::size_t>(s)], b + 1));
        }
    }
    int first = 0;
    for (int b = 0; b < numBatches; ++b) {
        plan.batches[static_cast<std::size_t>(b)].first = first;
        first += counts[static_cast<std::size_t>(b)];
        counts[static_cast<std::size_t>(b)] = plan.batches[static_cast<std::size_t>(b)].first;
    }
    for (int slot = kFirstModuleSlot; slot < end; ++slot) {
        const int b = batchOf[static_cast<std::size_t>(slot)];
        if (b < 0) continue;
        auto& next = counts[static_cast<std::size_t>(b)];
        plan.order[static_cast<std::size_t>(next)] = &t[slot];
        ++next;
        plan.batches[static_cast<std::size_t>(b)].count += 1;
    }
    plan.numBatches = numBatches;
}

}  // namespace

void Synth::renderBlock(std::int16_t* block, int n) {
    // The kinds are read once per block here: an OSC waveform changed by the user
    // interface takes effect from the next block.
    buildPlan(modules_, plan_);
    EngineContext c{tables_, noise_, modules_.auxSends()};
    Module* const* order = plan_.order.data();
    for (int i = 0; i < n; i += 2) {
        c.leftSum = 0;
        c.rightSum = 0;
        for (int b = 0; b < plan_.numBatches; ++b) {
            const WalkPlan::Batch& batch = plan_.batches[static_cast<std::size_t>(b)];
            visitKind(batch.kind, [&](auto run) {
                for (int k = batch.first, last = batch.first + batch.count; k < last; ++k) run(*order[k], c);
            });
        }
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
}

void Synth::renderBlockInSlotOrder(std::int16_t* block, int n) {
    EngineContext c{tables_, noise_, modules_.auxSends()};
    for (int i = 0; i < n; i += 2) {
        c.leftSum = 0;
        c.rightSum = 0;
        // Slot 255 is never used, so the walk always meets an end slot.
        for (int slot = kFirstModuleSlot;; ++slot) {
            Module& m = modules_[slot];
            const std::int32_t kind = loadKind(m);
            if (kind == kKindEnd) break;
            visitKind(kind, [&](auto run) { run(m, c); });
        }
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
}

void Synth::fillSilence(std::int16_t* block, int n) { std::fill(block, block + n, std::int16_t{0}); }

}  // namespace ww
