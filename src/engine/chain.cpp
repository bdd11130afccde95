/*
 * Builds and runs the frame's chain: chainSteps links each step to its batch's or its kind's
 * chained function, then fills the rest with links that only return. renderFrames runs the chain
 * once per stereo frame. chainSteps must run before runFrame.
 */
#include "engine/plan.h"

namespace ww {

namespace {
void endChain(const ChainStep* /*step*/, EngineContext& /*c*/) {}
}  // namespace

void WalkPlan::chainSteps(ModuleTable& table) {
    for (int i = 0; i < numSteps_; ++i) {
        const Step& step = steps_[static_cast<std::size_t>(i)];
        ChainStep& link = chain_[static_cast<std::size_t>(i)];
        if (step.batch != nullptr) {
            link = {&runChainedBatch, step.batch->modules[0], step.batch};
            continue;
        }
        link = {nullptr, step.module, nullptr};
        // The module's slot, its offset from table[0], picks its kind.
        visitKind(kinds_[static_cast<std::size_t>(step.module - &table[0])],
                  [&link](auto run) { link.run = &runChained<decltype(run)::function>; });
    }
    // The end, and the records the last steps ask for: slot 0's.
    for (std::size_t i = static_cast<std::size_t>(numSteps_); i < chain_.size(); ++i)
        chain_[i] = {&endChain, &table[0], nullptr};
}

void WalkPlan::runFrame(EngineContext& c) { chain_[0].run(chain_.data(), c); }

void WalkPlan::renderFrames(std::int16_t* block, int n, EngineContext& c) {
    // block interleaves left and right, so n counts samples, two per frame.
    for (int i = 0; i < n; i += 2) {
        // Cleared each frame, since modules add into these sums during the walk.
        c.leftSum = 0;
        c.rightSum = 0;
        runFrame(c);
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
}

}  // namespace ww
