/*
 * Builds the walk plan from the module table: it records every slot's kind, collects the modules
 * that have an algorithm up to the end slot, and turns their cables into ordering sources. It then
 * asks orderWalk for units, lays each batch unit out in the lanes storage, and stores the units in
 * run order in steps_. Inputs are wired and steps chained only after that. stale compares the
 * structure version and the recorded kinds, so build must run again whenever it returns true.
 */
#include "engine/plan.h"

#include <cassert>

#include "engine/dispatch.h"
#include "engine/walk_order.h"

namespace ww {

namespace {

bool processorHasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

// AVX2 kernels are used only when they are both requested and reported by the running processor.
// The trailing () zero-fills columns_; gatherWords_ is left uninitialised.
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
    // The counters go back to zero so the fixed storage is reused from its start; nothing is freed
    // or allocated.
    numSteps_ = numBatches_ = usedChunks_ = usedLanes_ = usedGather_ = 0;
    version_ = table.structureVersion();
    // Every slot's kind is recorded, though stale compares them only up to lastSlot_.
    for (int s = 0; s < kNumSlots; ++s) kinds_[static_cast<std::size_t>(s)] = loadKind(table[s]);

    // The modules the walk computes, in slot order, up to the end slot.
    std::array<bool, kNumSlots> runs{};
    std::array<std::uint8_t, kNumSlots> computed{};
    std::size_t numNodes = 0;
    // If no end slot turns up, the last slot counts as the end.
    lastSlot_ = kNumSlots - 1;
    for (int s = kFirstModuleSlot; s < kNumSlots; ++s) {
        const auto si = static_cast<std::size_t>(s);
        if (kinds_[si] == kKindEnd) {
            lastSlot_ = s;
            break;
        }
        runs[si] = kindFunction(kinds_[si]) != nullptr;  // not free slots, not modules without an algorithm
        if (runs[si]) computed[numNodes++] = static_cast<std::uint8_t>(s);
    }
    std::array<WalkNode, kNumSlots> nodes{};
    for (std::size_t i = 0; i < numNodes; ++i) {
        WalkNode& n = nodes[i];
        n.slot = computed[i];
        n.kind = kinds_[n.slot];
        assert(n.kind < kMaxWalkKinds);
        // Only a kind that lanes can compute may later join a batch.
        n.lanes = findLaneKind(n.kind) != nullptr;
        n.sharedGroup = sharedStateGroup(n.kind);
        const Module& m = table[n.slot];
        for (std::size_t k = 0; k < kNumInputs; ++k) {
            const std::int32_t w = m.srcModule[k];
            // Unconnected, own or constant outputs impose no order.
            if (w != 0 && w != n.slot && runs[static_cast<std::size_t>(w)])
                n.sources[k] = static_cast<std::uint8_t>(w);
        }
    }
    WalkOrder order;
    // With kMinBatch 4, three ready modules of a lanes kind still run one by one.
    orderWalk({nodes.data(), numNodes}, kMinBatch, order);

    // The units as gathered (batches laid out in that order), then in the order they run.
    std::array<Step, kNumSlots> units{};
    for (int u = 0; u < order.numUnits; ++u) {
        const WalkUnit& unit = order.units[static_cast<std::size_t>(u)];
        const std::uint8_t* slots = order.slots.data() + unit.first;
        if (unit.batch) {
            // Each batch holds at least kMinBatch modules, so kNumSlots / kMinBatch entries are
            // enough.
            Batch& b = batches_[static_cast<std::size_t>(numBatches_++)];
            layOutBatch(b, *findLaneKind(kinds_[slots[0]]), slots, unit.count, table);
            units[static_cast<std::size_t>(u)] = {nullptr, &b};
        } else {
            units[static_cast<std::size_t>(u)] = {&table[slots[0]]};
        }
    }
    // order.order lists unit indices in run order; batches_ keeps the gathered order.
    for (int i = 0; i < order.numUnits; ++i)
        steps_[static_cast<std::size_t>(numSteps_++)] = units[order.order[static_cast<std::size_t>(i)]];
    // Runs after every batch exists; chainSteps comes last because it reads the finished steps_.
    connectInputs(table);
    chainSteps(table);
}

}  // namespace ww
