// The chained function of a kind, for the sources that define kinds: each instantiates it
// for its own kinds with WW_CHAINED(runKind), after their definitions. The kind's function
// and what it calls are compiled into the step (flatten): a call inside a step would cost
// about as much as the chain saves.
#pragma once

#include "engine/chain.h"

namespace ww {

template <KindFunction F>
[[gnu::flatten]] void runChained(const ChainStep* step, EngineContext& c) {
    // A full table's records do not fit the first-level cache: ask for the lines a module's
    // function reads first (kind, state, outputs; controls and inputs) some steps early.
    const char* ahead = reinterpret_cast<const char*>(step[kChainAhead].module);
    __builtin_prefetch(ahead);
    __builtin_prefetch(ahead + 128);
    __builtin_prefetch(ahead + 192);
    F(*step->module, c);
    ++step;
    step->run(step, c);  // compiled to a jump
}

#define WW_CHAINED(f) template void runChained<&f>(const ChainStep*, EngineContext&)

}  // namespace ww
