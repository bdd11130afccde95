// The walk plan: the order in which renderBlock computes the modules of one frame, derived
// from the module table and kept until its structure or a kind changes.
//
// The plain walk computes slot after slot; an input from a lower slot sees this frame's
// value, one from the same or a higher slot the previous frame's. The plan keeps exactly
// those values while it moves modules of one kind next to each other: for every cable it
// keeps the reader after a lower source and before a higher one, and the modules that
// share a noise sequence or an aux bus keep their slot order among themselves. Modules of
// a kind that lanes can compute (lanes.h) run side by side as a batch; modules that run
// together have no cable between them, so that changes no value.
//
// The order is walk_order.h's; the batches' layout, wiring and copies are in batches.cpp,
// the chain of steps in chain.cpp.
//
// Audio thread only, engine mutex held. Building allocates nothing: every array has room
// for a full table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/chain.h"
#include "engine/context.h"
#include "engine/dispatch.h"
#include "engine/lanes.h"

namespace ww {

class WalkPlan {
public:
    // useAvx2 false keeps to the kernels any processor runs (tests use it to check them).
    explicit WalkPlan(bool useAvx2 = true);
    WalkPlan(const WalkPlan&) = delete;
    WalkPlan& operator=(const WalkPlan&) = delete;

    // True when the table changed since the plan was built for it.
    bool stale(const ModuleTable& table) const;
    void build(ModuleTable& table);

    // Around the frames of a block: the batches take their modules' values from the records
    // (with the controls of this block), and give them back at the end.
    void beginBlock(const EngineTables& t);
    void endBlock();
    // One frame: every module once, in plan order.
    void runFrame(EngineContext& c);
    // n / 2 frames into block, each channel's sum limited to 16 bits (renderBlock's loop).
    void renderFrames(std::int16_t* block, int n, EngineContext& c);

    // What was built, for tests and benchmarks.
    int batchCount() const { return numBatches_; }
    const Batch& batch(int i) const { return batches_[static_cast<std::size_t>(i)]; }
    int stepCount() const { return numSteps_; }

private:
    // A module on its own or a batch.
    struct Step {
        Module* module = nullptr;
        Batch* batch = nullptr;
        // What the step computes: its module, or its batch's.
        std::span<Module* const> modules() const {
            if (batch == nullptr) return {&module, 1};
            return {batch->modules, static_cast<std::size_t>(batch->count)};
        }
    };
    static void runBatch(Batch& b, const EngineTables& t);
    static void runChainedBatch(const ChainStep* step, EngineContext& c);
    // Builds chain_ from steps_.
    void chainSteps(ModuleTable& table);

    static constexpr int kMinBatch = 4;
    static constexpr int kMaxChunks = (kNumSlots + (kLaneWidth - 1) * kNumSlots / kMinBatch) / kLaneWidth + 1;
    static constexpr int kMaxColumns = 32;  // of a kind, its inputs included

    void layOutBatch(Batch& b, const LaneKind& kind, const std::uint8_t* slots, int count, ModuleTable& table);
    void connectInputs(ModuleTable& table);
    static void writeBackOutputs(const Batch& b);

    bool avx2_ = false;  // run the kernels compiled for AVX2
    std::uint64_t version_ = ~std::uint64_t{0};
    std::array<std::int32_t, kNumSlots> kinds_{};
    int lastSlot_ = 0;  // the end slot of the walk the plan was built for

    std::array<Step, kNumSlots> steps_{};
    int numSteps_ = 0;
    // The steps as the frame runs them, then the end, then kChainAhead steps that only give
    // the last ones a record to ask for.
    std::array<ChainStep, kNumSlots + 1 + kChainAhead> chain_{};
    std::array<Batch, kNumSlots / kMinBatch> batches_{};
    int numBatches_ = 0;

    // Storage the batches point into.
    std::unique_ptr<Lanes[]> columns_;
    int usedChunks_ = 0;
    std::array<Module*, kNumSlots> laneModules_{};
    int usedLanes_ = 0;
    std::unique_ptr<const std::int32_t*[]> gatherWords_;
    int usedGather_ = 0;
};

}  // namespace ww
