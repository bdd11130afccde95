// The frame's walk as a chain of steps: each step's function computes its module (or
// batch) and jumps straight to the next step's function, a tail call, so the walk has no
// loop of its own and no call and return per module. The last step only returns.
//
// Each kind's chained function is instantiated in the source that defines the kind
// (chain_steps.h), so that the kind's algorithm is compiled into it.
#pragma once

#include "engine/dispatch.h"

namespace ww {

struct Batch;

struct ChainStep {
    using Function = void (*)(const ChainStep* step, EngineContext& c);
    Function run = nullptr;
    Module* module = nullptr;  // the module; for a batch, its first module
    Batch* batch = nullptr;
};

// Steps between a step and the one whose record it asks the processor to load.
inline constexpr int kChainAhead = 8;

template <KindFunction F>
void runChained(const ChainStep* step, EngineContext& c);

}  // namespace ww
