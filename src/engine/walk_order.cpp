#include "engine/walk_order.h"

#include <algorithm>
#include <cassert>

namespace ww {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The "a before b" constraints, by slot, as lists of successors. Each goes from a lower
// slot to a higher one, so slot order always satisfies them all.
struct Constraints {
    static constexpr std::size_t kMaxEdges = kNumSlots * (kNumInputs + 1);
    std::array<std::uint16_t, kNumSlots + 1> firstEdge{};  // slot s: successors[firstEdge[s] ..]
    std::array<std::uint8_t, kMaxEdges> successors{};
    std::array<int, kNumSlots> predecessors{};

    explicit Constraints(std::span<const WalkNode> nodes) {
        std::array<std::uint8_t, kMaxEdges> edgeFrom{}, edgeTo{};
        std::size_t numEdges = 0;
        const auto addEdge = [&](int a, int b) {
            edgeFrom[numEdges] = static_cast<std::uint8_t>(a);
            edgeTo[numEdges] = static_cast<std::uint8_t>(b);
            ++numEdges;
        };
        // The frame's sums are wrapping additions, so the order of the modules that add
        // into them does not matter; a shared noise sequence or aux bus does.
        std::array<int, kMaxSharedGroups> previousShared{};
        for (const WalkNode& n : nodes) {
            const int r = n.slot;
            for (const std::uint8_t w : n.sources) {
                if (w == 0) continue;
                if (w < r)
                    addEdge(w, r);  // this frame's value: the source first
                else
                    addEdge(r, w);  // last frame's value: the reader first
            }
            if (n.sharedGroup >= 0) {
                int& previous = previousShared[at(n.sharedGroup)];
                if (previous != 0) addEdge(previous, r);
                previous = r;
            }
        }
        for (std::size_t e = 0; e < numEdges; ++e) {
            ++firstEdge[edgeFrom[e] + 1u];
            ++predecessors[edgeTo[e]];
        }
        for (std::size_t s = 0; s < kNumSlots; ++s) firstEdge[s + 1] += firstEdge[s];
        std::array<std::uint16_t, kNumSlots> fill{};
        for (std::size_t e = 0; e < numEdges; ++e)
            successors[firstEdge[edgeFrom[e]] + fill[edgeFrom[e]]++] = edgeTo[e];
    }
    // Counts a finished slot off its successors' waiting counts.
    void release(int s, std::array<int, kNumSlots>& waiting) const {
        for (int e = firstEdge[at(s)]; e < firstEdge[at(s) + 1]; ++e) --waiting[successors[at(e)]];
    }
};

// Emits the largest group of ready modules of one kind, again and again; those of a lanes
// kind run side by side as a batch.
void gatherUnits(std::span<const WalkNode> nodes, const Constraints& c, int minBatch, WalkOrder& out) {
    std::array<int, kNumSlots> waiting = c.predecessors;
    std::array<bool, kNumSlots> done{};
    std::array<const WalkNode*, kNumSlots> nodeOf{};
    for (const WalkNode& n : nodes) nodeOf[n.slot] = &n;
    const auto ready = [&](int s) { return !done[at(s)] && waiting[at(s)] == 0; };
    int used = 0;
    out.numUnits = 0;
    for (std::size_t emitted = 0; emitted < nodes.size();) {
        // The kind with the most ready modules; of equal counts, the one that is ready in
        // the lowest slot. One pass, so that a rebuild stays short on the audio thread.
        std::array<int, kMaxWalkKinds> readyOfKind{};
        std::array<std::int32_t, kMaxWalkKinds> kindsInOrder{};
        int numKinds = 0;
        for (const WalkNode& n : nodes) {
            if (!ready(n.slot)) continue;
            assert(n.kind >= 0 && n.kind < kMaxWalkKinds);
            if (readyOfKind[at(n.kind)]++ == 0) kindsInOrder[at(numKinds++)] = n.kind;
        }
        std::int32_t best = 0;
        int bestCount = 0;
        for (int i = 0; i < numKinds; ++i) {
            const std::int32_t k = kindsInOrder[at(i)];
            if (readyOfKind[at(k)] > bestCount) {
                best = k;
                bestCount = readyOfKind[at(k)];
            }
        }
        const int first = used;
        for (const WalkNode& n : nodes) {
            // bestCount 0 cannot happen (slot order meets every constraint): then the rest.
            const bool take = bestCount == 0 ? !done[n.slot] : ready(n.slot) && n.kind == best;
            if (take) out.slots[at(used++)] = n.slot;
        }
        const int count = used - first;
        if (bestCount != 0 && nodeOf[out.slots[at(first)]]->lanes && count >= minBatch) {
            out.units[at(out.numUnits++)] = {static_cast<std::uint8_t>(first),
                                             static_cast<std::uint8_t>(count), true};
        } else {
            for (int i = first; i < used; ++i)
                out.units[at(out.numUnits++)] = {static_cast<std::uint8_t>(i), 1, false};
        }
        for (int i = first; i < used; ++i) {
            done[out.slots[at(i)]] = true;
            c.release(out.slots[at(i)], waiting);
        }
        emitted += static_cast<std::size_t>(count);
    }
}

// Passes in slot order, each taking every unit that is ready by then: a module finished in
// a pass readies the later ones it feeds in the same pass. The gathered order is one valid
// order of the units, so every pass takes at least one.
void orderBySlots(std::span<const WalkNode> nodes, const Constraints& c, WalkOrder& out) {
    std::array<std::uint8_t, kNumSlots> unitOf{};
    for (int u = 0; u < out.numUnits; ++u) {
        const WalkUnit& unit = out.units[at(u)];
        for (int i = unit.first; i < unit.first + unit.count; ++i)
            unitOf[out.slots[at(i)]] = static_cast<std::uint8_t>(u);
    }
    std::array<int, kNumSlots> waiting = c.predecessors;
    std::array<bool, kNumSlots> taken{};
    int placed = 0;
    while (placed < out.numUnits) {
        for (const WalkNode& n : nodes) {
            const std::uint8_t u = unitOf[n.slot];
            if (taken[u]) continue;
            const WalkUnit& unit = out.units[u];
            const auto* first = out.slots.data() + unit.first;
            if (!std::all_of(first, first + unit.count, [&](std::uint8_t s) { return waiting[s] == 0; }))
                continue;
            taken[u] = true;
            out.order[at(placed++)] = u;
            for (const auto* s = first; s != first + unit.count; ++s) c.release(*s, waiting);
        }
    }
}

}  // namespace

void orderWalk(std::span<const WalkNode> nodes, int minBatch, WalkOrder& out) {
    const Constraints constraints(nodes);
    gatherUnits(nodes, constraints, minBatch, out);
    orderBySlots(nodes, constraints, out);
}

}  // namespace ww
