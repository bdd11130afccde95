// The batches of the walk plan: their columns laid out, their inputs wired, the copies
// between them and the records around each block, and a batch's step in the chain.
#include <bit>
#include <cassert>

#include "engine/plan.h"

namespace ww {

const LaneKind* findLaneKind(std::int32_t kind) {
    for (const std::span<const LaneKind> family :
         {oscillatorLaneKinds(), filterLaneKinds(), mixerLaneKinds()})
        for (const LaneKind& k : family)
            if (k.kind == kind) return &k;
    return nullptr;
}

void WalkPlan::layOutBatch(Batch& b, const LaneKind& kind, const std::uint8_t* slots, int count,
                           ModuleTable& table) {
    b.kind = &kind;
    b.run = avx2_ ? kind.runAvx2 : kind.run;
    b.count = count;
    b.chunks = (count + kLaneWidth - 1) / kLaneWidth;
    b.modules = &laneModules_[static_cast<std::size_t>(usedLanes_)];
    for (int l = 0; l < count; ++l) b.modules[l] = &table[slots[l]];
    usedLanes_ += count;
    b.stride = kind.columns();
    assert(b.stride <= kMaxColumns);
    b.data = columns_.get() + usedChunks_;
    usedChunks_ += b.chunks * b.stride;
    b.inputs = {};
    b.firstInputColumn = kind.inputColumn(0);
    b.numConnected = 0;
    b.writeBack = 0;
    b.prepared = false;
}

void WalkPlan::connectInputs(ModuleTable& table) {
    std::array<Batch*, kNumSlots> batchOf{};
    std::array<int, kNumSlots> laneOf{};
    for (int i = 0; i < numBatches_; ++i) {
        Batch& b = batches_[static_cast<std::size_t>(i)];
        for (int l = 0; l < b.count; ++l) {
            const auto s = static_cast<std::size_t>(b.modules[l] - &table[0]);
            batchOf[s] = &b;
            laneOf[s] = l;
        }
    }
    // A reader that takes a batch's output from its record needs it written back each frame.
    // Input k of m reads output srcOutput[k] of slot srcModule[k] (slot 0: unconnected).
    const auto readFromRecord = [&](const Module& m, int k) {
        const auto ki = static_cast<std::size_t>(k);
        Batch* a = batchOf[static_cast<std::size_t>(m.srcModule[ki])];
        if (a != nullptr && m.srcOutput[ki] < a->kind->outputs) a->writeBack |= 1u << m.srcOutput[ki];
    };
    for (int i = 0; i < numSteps_; ++i) {
        const Step& step = steps_[static_cast<std::size_t>(i)];
        if (step.module != nullptr)
            for (int k = 0; k < kNumInputs; ++k) readFromRecord(*step.module, k);
    }
    // The word a batch reads for input k of m: an output of a batch is read in its column,
    // which holds the same value as the record from the moment that batch has run, so the
    // record need not be written every frame for it; any other word in its record.
    const auto laneWord = [&](const Module& m, int k) -> const std::int32_t* {
        const auto ki = static_cast<std::size_t>(k);
        const auto src = static_cast<std::size_t>(m.srcModule[ki]);
        const int output = m.srcOutput[ki];
        Batch* a = batchOf[src];
        if (a != nullptr && output < a->kind->outputs &&
            m.inputs[ki] == &table[static_cast<int>(src)].outputs[static_cast<std::size_t>(output)])
            return a->word(laneOf[src], output);
        readFromRecord(m, k);
        return m.inputs[ki];
    };
    for (int i = 0; i < numBatches_; ++i) {
        Batch& b = batches_[static_cast<std::size_t>(i)];
        for (int k = 0; k < b.kind->inputs; ++k) {
            LaneInput& in = b.inputs[static_cast<std::size_t>(k)];
            const auto word = [&](int l) { return b.modules[l]->inputs[static_cast<std::size_t>(k)]; };
            const std::int32_t* first = word(0);
            bool same = true;
            for (int l = 1; l < b.count && same; ++l) same = word(l) == first;
            if (same && first == table.zeroSignal()) {
                in.from = LaneInput::From::zero;
                continue;
            }
            if (same) {
                in.from = LaneInput::From::broadcast;
                in.word = laneWord(*b.modules[0], k);
                continue;
            }
            // Lane l fed by lane l of one batch's output column.
            const auto src = static_cast<std::size_t>(b.modules[0]->srcModule[static_cast<std::size_t>(k)]);
            const int output = b.modules[0]->srcOutput[static_cast<std::size_t>(k)];
            Batch* a = batchOf[src];
            bool lined = a != nullptr && laneOf[src] == 0 && output < a->kind->outputs && b.count <= a->count;
            for (int l = 1; l < b.count && lined; ++l)
                lined = word(l) == &a->modules[l]->outputs[static_cast<std::size_t>(output)];
            if (lined) {
                in.from = LaneInput::From::column;
                in.source = a;
                in.output = output;
                continue;
            }
            in.from = LaneInput::From::gather;
            const std::int32_t** lanes = gatherWords_.get() + usedGather_;
            usedGather_ += b.chunks * kLaneWidth;
            for (int l = 0; l < b.chunks * kLaneWidth; ++l)
                lanes[l] = l < b.count ? laneWord(*b.modules[l], k) : table.zeroSignal();
            in.lanes = lanes;
        }
        for (int k = 0; k < b.kind->inputs; ++k)
            if (!b.inputs[static_cast<std::size_t>(k)].isZero())
                b.connected[static_cast<std::size_t>(b.numConnected++)] = static_cast<std::uint8_t>(k);
    }
}

namespace {
// Lane l's words of a batch: column k at [k * kLaneWidth].
std::int32_t* laneWords(const Batch& b, int l) {
    return reinterpret_cast<std::int32_t*>(b.data + (l / kLaneWidth) * b.stride) + l % kLaneWidth;
}
}  // namespace

void WalkPlan::beginBlock(const EngineTables& t) {
    for (int i = 0; i < numBatches_; ++i) {
        Batch& b = batches_[static_cast<std::size_t>(i)];
        const LaneKind& k = *b.kind;
        // The derived columns depend on the controls alone: while no control changed they
        // hold. Recomputing them means table lookups all over the tables, which the audio
        // thread, woken for every small block, finds out of its caches.
        bool changed = !b.prepared;
        for (int l = 0; l < b.count; ++l) {
            const Module& m = *b.modules[l];
            std::int32_t* w = laneWords(b, l);
            for (int j = 0; j < k.outputs; ++j) w[j * kLaneWidth] = m.outputs[static_cast<std::size_t>(j)];
            for (int s = 0; s < k.numStates; ++s)
                w[k.stateColumn(s) * kLaneWidth] =
                    m.state[static_cast<std::size_t>(k.states[static_cast<std::size_t>(s)])];
            std::int32_t* controls = w + k.controlColumn(0) * kLaneWidth;
            for (int c = 0; c < k.controls; ++c) {
                const std::int32_t value = control(m, c);
                changed = changed || controls[c * kLaneWidth] != value;
                controls[c * kLaneWidth] = value;
            }
        }
        // The columns of unconnected inputs stay zero for the block (the kernels load the others).
        for (int in = 0; in < k.inputs; ++in)
            if (b.inputs[static_cast<std::size_t>(in)].isZero())
                for (int c = 0; c < b.chunks; ++c) b.data[c * b.stride + k.inputColumn(in)] = Lanes{};
        if (changed && k.prepare != nullptr) k.prepare(b, t);
        b.prepared = true;
    }
}

void WalkPlan::endBlock() {
    for (int i = 0; i < numBatches_; ++i) {
        const Batch& b = batches_[static_cast<std::size_t>(i)];
        const LaneKind& k = *b.kind;
        for (int l = 0; l < b.count; ++l) {
            Module& m = *b.modules[l];
            const std::int32_t* w = laneWords(b, l);
            for (int j = 0; j < k.outputs; ++j) m.outputs[static_cast<std::size_t>(j)] = w[j * kLaneWidth];
            for (int s = 0; s < k.numStates; ++s)
                m.state[static_cast<std::size_t>(k.states[static_cast<std::size_t>(s)])] =
                    w[k.stateColumn(s) * kLaneWidth];
        }
    }
}

void WalkPlan::writeBackOutputs(const Batch& b) {
    Module* const* modules = b.modules;
    const int count = b.count;
    for (std::uint32_t bits = b.writeBack; bits != 0; bits &= bits - 1) {
        const int j = std::countr_zero(bits);
        for (int c = 0, l = 0; l < count; ++c) {
            const std::int32_t* values = reinterpret_cast<const std::int32_t*>(b.data + c * b.stride + j);
            for (int v = 0; v < kLaneWidth && l < count; ++v, ++l)
                modules[l]->outputs[static_cast<std::size_t>(j)] = values[v];
        }
    }
}

void WalkPlan::runBatch(Batch& b, const EngineTables& t) {
    b.run(b, t);
    if (b.writeBack != 0) writeBackOutputs(b);
}

void WalkPlan::runChainedBatch(const ChainStep* step, EngineContext& c) {
    runBatch(*step->batch, c.tables);
    ++step;
    step->run(step, c);  // compiled to a jump
}

}  // namespace ww
