#include <algorithm>

#include "engine/Synth.h"
#include "engine/dispatch.h"
#include "engine/plan.h"

namespace ww {

Synth::Synth(const EngineTables& tables) : tables_(tables), plan_(std::make_unique<WalkPlan>()) {}

Synth::~Synth() = default;

void Synth::renderBlock(std::int16_t* block, int n) {
    if (plan_->stale(modules_)) plan_->build(modules_);
    plan_->beginBlock(tables_);
    EngineContext c{tables_, noise_, modules_.auxSends()};
    plan_->renderFrames(block, n, c);
    plan_->endBlock();
}

void Synth::renderBlockPlain(std::int16_t* block, int n) {
    EngineContext c{tables_, noise_, modules_.auxSends()};
    for (int i = 0; i < n; i += 2) {
        c.leftSum = 0;
        c.rightSum = 0;
        // Slot 255 is never used, so the walk always meets an end slot.
        for (int slot = kFirstModuleSlot;; ++slot) {
            Module& m = modules_[slot];
            const std::int32_t kind = loadKind(m);
            if (kind == kKindEnd) break;
            visitKind(kind, [&](auto run) { run(m, c); });
        }
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
}

void Synth::fillSilence(std::int16_t* block, int n) { std::fill(block, block + n, std::int16_t{0}); }

}  // namespace ww
