// What a module's algorithm sees besides its own slot: the tables, the shared noise
// generator, the aux buses, the frame's left and right sums and the MIDI state. Audio thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/tables.h"
#include "patch/ModuleTable.h"

namespace ww {

struct NoiseGenerator;
class MidiState;

struct EngineContext {
    const EngineTables& tables;
    NoiseGenerator& noise;
    std::array<std::int32_t*, kNumAuxSends>& auxSends;
    std::int32_t leftSum = 0;
    std::int32_t rightSum = 0;
    const MidiState* midi = nullptr;  // what the MIDI modules read
};

// The current value of input k (0 when unconnected).
inline std::int32_t in(const Module& m, int k) { return *m.inputs[static_cast<std::size_t>(k)]; }

}  // namespace ww
