// The order in which the walk plan computes one frame's modules, as a pure function of
// the modules' kinds and cables: tests call it on small tables.
//
// The plain walk computes slot after slot; an input from a lower slot sees this frame's
// value, one from the same or a higher slot the previous frame's. An order keeps exactly
// those values when every reader comes after a lower source and before a higher one, and
// the modules that share state besides their cables (a noise sequence, an aux bus) keep
// their slot order among themselves. Within that, modules of one kind are gathered into
// units: those of a kind that lanes compute run side by side as a batch. The units then
// run in slot order as far as the cables allow, so the records follow each other in
// memory, which the processor reads ahead.
//
// Allocates nothing (the audio thread rebuilds the plan).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "patch/ModuleTable.h"

namespace ww {

// A module the walk computes.
struct WalkNode {
    std::uint8_t slot = 0;
    std::int32_t kind = 0;  // below kMaxWalkKinds
    bool lanes = false;     // of a kind that lanes compute
    int sharedGroup = -1;   // modules of one group share state besides cables; -1 none
    // The slot each input reads from, when that is another module the walk computes;
    // 0 otherwise (unconnected, its own output, a module without an algorithm).
    std::array<std::uint8_t, kNumInputs> sources{};
};

inline constexpr int kMaxWalkKinds = 128;
inline constexpr int kMaxSharedGroups = 2;

// Modules run one after another, or together as a batch.
struct WalkUnit {
    std::uint8_t first = 0;  // its modules: slots[first .. first + count - 1], in slot order
    std::uint8_t count = 0;
    bool batch = false;
};

struct WalkOrder {
    std::array<std::uint8_t, kNumSlots> slots{};  // the units' modules
    std::array<WalkUnit, kNumSlots> units{};      // as gathered, largest group of one kind first
    int numUnits = 0;
    std::array<std::uint8_t, kNumSlots> order{};  // the units in the order they run
};

// nodes in slot order. A group of ready modules of one lanes kind becomes a batch when it
// has at least minBatch modules.
void orderWalk(std::span<const WalkNode> nodes, int minBatch, WalkOrder& out);

}  // namespace ww
