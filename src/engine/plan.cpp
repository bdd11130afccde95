#include "engine/plan.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>

#include "engine/dispatch.h"

namespace ww {

namespace {

// clang-format off
#if defined(__x86_64__)
#define WW_AVX2(name) lanes_avx2::name
#else
#define WW_AVX2(name) lanes_base::name
#endif
namespace base = lanes_base;
const LaneKind kLaneKinds[] = {
    // kind           run                   with AVX2                prepare         outs states n ctls derived inputs
    {kKindOscBase + 0, base::runOscSine,     WW_AVX2(runOscSine),     base::prepareOsc,      1, {0, 6}, 2,  5, 1, 7},
    {kKindOscBase + 1, base::runOscTriangle, WW_AVX2(runOscTriangle), base::prepareOsc,      1, {0, 6}, 2,  5, 1, 7},
    {kKindOscBase + 2, base::runOscSaw,      WW_AVX2(runOscSaw),      base::prepareOsc,      1, {0, 6}, 2,  5, 1, 7},
    {kKindOscBase + 4, base::runOscPulse,    WW_AVX2(runOscPulse),    base::prepareOsc,      1, {0, 6}, 2,  5, 1, 7},
    {kTypeEcf,         base::runEcf,         WW_AVX2(runEcf),         base::prepareEnvelope, 3, {0, 1}, 2, 10, 4, 8},
    {kTypeEca,         base::runEca,         WW_AVX2(runEca),         base::prepareEnvelope, 1, {0, 1}, 2,  8, 4, 8},
    {kTypeMx3,         base::runMx3,         WW_AVX2(runMx3),         base::prepareMx3,      1, {0, 0}, 0,  5, 3, 3},
    {kTypeMx4,         base::runMx4,         WW_AVX2(runMx4),         base::prepareMx4,      1, {0, 0}, 0,  7, 4, 4},
    {kTypeMx8,         base::runMx8,         WW_AVX2(runMx8),         base::prepareMx8,      1, {0, 0}, 0,  8, 8, 8},
};
#undef WW_AVX2
// clang-format on

// Every kind with an algorithm is below this (dispatch.h).
constexpr std::size_t kMaxKinds = 128;

// Kinds that share state besides their cables: the noise sequence (OSC noise, RND) and the
// aux buses (the strips add into them, AUX reads and clears its bus).
constexpr int kNumOrderedGroups = 2;
int orderedGroup(std::int32_t kind) {
    switch (kind) {
        case kKindOscNoise:
        case kTypeRnd: return 0;
        case kTypeConM2:
        case kTypeCons:
        case kTypeAux: return 1;
        default: return -1;
    }
}

bool processorHasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

const LaneKind* findLaneKind(std::int32_t kind) {
    for (const LaneKind& k : kLaneKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

WalkPlan::WalkPlan(bool useAvx2)
    : avx2_(useAvx2 && processorHasAvx2()),
      columns_(new Lanes[static_cast<std::size_t>(kMaxColumns * kMaxChunks)]()),
      gatherWords_(
          new const std::int32_t*[static_cast<std::size_t>(kMaxLaneInputs * kMaxChunks * kLaneWidth)]) {}

bool WalkPlan::stale(const ModuleTable& table) const {
    if (version_ != table.structureVersion()) return true;
    // Beyond the end slot only the table's operations put modules, and they count.
    for (int s = kFirstModuleSlot; s <= lastSlot_; ++s)
        if (kinds_[static_cast<std::size_t>(s)] != loadKind(table[s])) return true;
    return false;
}

void WalkPlan::build(ModuleTable& table) {
    numSteps_ = numBatches_ = usedChunks_ = usedLanes_ = usedGather_ = 0;
    version_ = table.structureVersion();
    for (int s = 0; s < kNumSlots; ++s) kinds_[static_cast<std::size_t>(s)] = loadKind(table[s]);

    // The modules the walk computes, in slot order.
    std::array<std::uint8_t, kNumSlots> nodes{};
    std::array<KindFunction, kNumSlots> run{};
    std::array<const LaneKind*, kNumSlots> laneKind{};
    int numNodes = 0;
    lastSlot_ = kNumSlots - 1;
    for (int s = kFirstModuleSlot; s < kNumSlots; ++s) {
        const auto si = static_cast<std::size_t>(s);
        if (kinds_[si] == kKindEnd) {
            lastSlot_ = s;
            break;
        }
        run[si] = kindFunction(kinds_[si]);
        if (run[si] == nullptr) continue;  // free slots and modules without an algorithm
        assert(static_cast<std::size_t>(kinds_[si]) < kMaxKinds);
        laneKind[si] = findLaneKind(kinds_[si]);
        nodes[static_cast<std::size_t>(numNodes++)] = static_cast<std::uint8_t>(s);
    }

    // "a before b" constraints. Each goes from a lower slot to a higher one, so slot order
    // always satisfies them all.
    constexpr std::size_t kMaxEdges = kNumSlots * (kNumInputs + 1);
    std::array<std::uint8_t, kMaxEdges> edgeFrom{}, edgeTo{};
    std::size_t numEdges = 0;
    const auto addEdge = [&](int a, int b) {
        edgeFrom[numEdges] = static_cast<std::uint8_t>(a);
        edgeTo[numEdges] = static_cast<std::uint8_t>(b);
        ++numEdges;
    };
    // Modules that share something besides cables keep their slot order among themselves:
    // those that draw from the one noise sequence, and the strips with the aux buses they
    // add into. The frame's sums are wrapping additions, so their order does not matter.
    std::array<int, kNumOrderedGroups> previousOrdered{};
    for (int i = 0; i < numNodes; ++i) {
        const int r = nodes[static_cast<std::size_t>(i)];
        const Module& m = table[r];
        for (const std::int32_t w : m.srcModule) {
            // Unconnected, own or constant outputs.
            if (w == 0 || w == r || run[static_cast<std::size_t>(w)] == nullptr) continue;
            if (w < r)
                addEdge(w, r);  // this frame's value: the source first
            else
                addEdge(r, w);  // last frame's value: the reader first
        }
        const int group = orderedGroup(kinds_[static_cast<std::size_t>(r)]);
        if (group >= 0) {
            int& previous = previousOrdered[static_cast<std::size_t>(group)];
            if (previous != 0) addEdge(previous, r);
            previous = r;
        }
    }
    std::array<std::uint16_t, kNumSlots + 1> firstEdge{};
    std::array<std::uint8_t, kMaxEdges> successors{};
    std::array<int, kNumSlots> waiting{};  // constraints not yet met
    for (std::size_t e = 0; e < numEdges; ++e) {
        ++firstEdge[edgeFrom[e] + 1u];
        ++waiting[edgeTo[e]];
    }
    for (int s = 0; s < kNumSlots; ++s)
        firstEdge[static_cast<std::size_t>(s) + 1] += firstEdge[static_cast<std::size_t>(s)];
    {
        std::array<std::uint16_t, kNumSlots> fill{};
        for (std::size_t e = 0; e < numEdges; ++e)
            successors[firstEdge[edgeFrom[e]] + fill[edgeFrom[e]]++] = edgeTo[e];
    }

    // Emits the largest group of ready modules of one kind, again and again; those of a lane
    // kind run side by side as a batch. This decides the batches; orderBySlots then puts
    // the steps in their final order.
    std::array<bool, kNumSlots> done{};
    const auto finish = [&](int s) {
        done[static_cast<std::size_t>(s)] = true;
        for (int e = firstEdge[static_cast<std::size_t>(s)]; e < firstEdge[static_cast<std::size_t>(s) + 1];
             ++e)
            --waiting[successors[static_cast<std::size_t>(e)]];
    };
    const auto ready = [&](int s) {
        return !done[static_cast<std::size_t>(s)] && waiting[static_cast<std::size_t>(s)] == 0;
    };
    const auto kindOf = [&](int s) { return kinds_[static_cast<std::size_t>(s)]; };
    for (int emitted = 0; emitted < numNodes;) {
        // The kind with the most ready modules; of equal counts, the one that is ready
        // in the lowest slot. One pass, so that a rebuild stays short on the audio thread.
        std::array<int, kMaxKinds> readyOfKind{};
        std::array<std::int32_t, kMaxKinds> kindsInOrder{};
        int numKinds = 0;
        for (int i = 0; i < numNodes; ++i) {
            const int s = nodes[static_cast<std::size_t>(i)];
            if (!ready(s)) continue;
            const auto k = static_cast<std::size_t>(kindOf(s));
            if (readyOfKind[k]++ == 0) kindsInOrder[static_cast<std::size_t>(numKinds++)] = kindOf(s);
        }
        std::int32_t best = kKindEnd;
        int bestCount = 0;
        for (int i = 0; i < numKinds; ++i) {
            const std::int32_t k = kindsInOrder[static_cast<std::size_t>(i)];
            if (readyOfKind[static_cast<std::size_t>(k)] > bestCount) {
                best = k;
                bestCount = readyOfKind[static_cast<std::size_t>(k)];
            }
        }
        std::array<int, kNumSlots> group{};
        int count = 0;
        if (bestCount == 0) {  // cannot happen: slot order meets every constraint
            for (int i = 0; i < numNodes; ++i)
                if (!done[nodes[static_cast<std::size_t>(i)]])
                    group[static_cast<std::size_t>(count++)] = nodes[static_cast<std::size_t>(i)];
        } else {
            for (int i = 0; i < numNodes; ++i) {
                const int s = nodes[static_cast<std::size_t>(i)];
                if (ready(s) && kindOf(s) == best) group[static_cast<std::size_t>(count++)] = s;
            }
        }
        const LaneKind* lanes = bestCount == 0 ? nullptr : laneKind[static_cast<std::size_t>(group[0])];
        if (lanes != nullptr && count >= kMinBatch) {
            Batch& b = batches_[static_cast<std::size_t>(numBatches_++)];
            layOutBatch(b, *lanes, group.data(), count, table);
            steps_[static_cast<std::size_t>(numSteps_++)] = {nullptr, &b};
        } else {
            for (int i = 0; i < count; ++i)
                steps_[static_cast<std::size_t>(numSteps_++)] = {&table[group[static_cast<std::size_t>(i)]]};
        }
        for (int i = 0; i < count; ++i) finish(group[static_cast<std::size_t>(i)]);
        emitted += count;
    }
    orderBySlots(nodes.data(), numNodes, firstEdge.data(), successors.data(), numEdges, edgeTo.data(), table);
    connectInputs(table);
    chainSteps(table);
}

namespace {
void endChain(const ChainStep* /*step*/, EngineContext& /*c*/) {}
}  // namespace

void WalkPlan::runChainedBatch(const ChainStep* step, EngineContext& c) {
    runBatch(*step->batch, c.tables);
    ++step;
    step->run(step, c);  // compiled to a jump
}

void WalkPlan::chainSteps(ModuleTable& table) {
    for (int i = 0; i < numSteps_; ++i) {
        const Step& step = steps_[static_cast<std::size_t>(i)];
        ChainStep& link = chain_[static_cast<std::size_t>(i)];
        if (step.batch != nullptr) {
            link = {&runChainedBatch, step.batch->modules[0], step.batch};
            continue;
        }
        link = {nullptr, step.module, nullptr};
        visitKind(kinds_[static_cast<std::size_t>(step.module - &table[0])],
                  [&link](auto run) { link.run = &runChained<decltype(run)::function>; });
    }
    // The end, and the records the last steps ask for: slot 0's.
    for (std::size_t i = static_cast<std::size_t>(numSteps_); i < chain_.size(); ++i)
        chain_[i] = {&endChain, &table[0], nullptr};
}

void WalkPlan::orderBySlots(const std::uint8_t* nodes, int numNodes, const std::uint16_t* firstEdge,
                            const std::uint8_t* successors, std::size_t numEdges, const std::uint8_t* edgeTo,
                            ModuleTable& table) {
    // The steps as grouped by kind, each a unit: a module on its own or a batch.
    const auto units = steps_;
    const int numUnits = numSteps_;
    const auto slotOf = [&](const Module* m) { return static_cast<std::size_t>(m - &table[0]); };
    std::array<std::uint8_t, kNumSlots> unitOf{};
    for (int u = 0; u < numUnits; ++u)
        for (const Module* m : units[static_cast<std::size_t>(u)].modules())
            unitOf[slotOf(m)] = static_cast<std::uint8_t>(u);
    std::array<int, kNumSlots> waiting{};
    for (std::size_t e = 0; e < numEdges; ++e) ++waiting[edgeTo[e]];
    // Passes in slot order, each taking every unit that is ready by then: a module finished
    // in a pass readies the later ones it feeds in the same pass. The grouped order is one
    // valid order of the units, so every pass takes at least one.
    std::array<bool, kNumSlots> taken{};
    numSteps_ = 0;
    while (numSteps_ < numUnits) {
        for (int i = 0; i < numNodes; ++i) {
            const auto u = unitOf[nodes[static_cast<std::size_t>(i)]];
            if (taken[u]) continue;
            const Step& step = units[u];
            const auto modules = step.modules();
            const auto isReady = [&](const Module* m) { return waiting[slotOf(m)] == 0; };
            if (!std::all_of(modules.begin(), modules.end(), isReady)) continue;
            taken[u] = true;
            steps_[static_cast<std::size_t>(numSteps_++)] = step;
            for (const Module* m : modules) {
                const auto s = slotOf(m);
                for (int e = firstEdge[s]; e < firstEdge[s + 1]; ++e) --waiting[successors[e]];
            }
        }
    }
}

void WalkPlan::layOutBatch(Batch& b, const LaneKind& kind, const int* slots, int count, ModuleTable& table) {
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

void WalkPlan::runFrame(EngineContext& c) { chain_[0].run(chain_.data(), c); }

void WalkPlan::renderFrames(std::int16_t* block, int n, EngineContext& c) {
    for (int i = 0; i < n; i += 2) {
        c.leftSum = 0;
        c.rightSum = 0;
        runFrame(c);
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
}

}  // namespace ww
