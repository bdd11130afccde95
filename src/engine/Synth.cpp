#include <algorithm>

#include "engine/Synth.h"
#include "engine/dispatch.h"
#include "engine/midi.h"
#include "engine/midi_learn.h"
#include "engine/plan.h"

namespace ww {

Synth::Synth(const EngineTables& tables)
    : tables_(tables),
      plan_(std::make_unique<WalkPlan>()),
      midi_(std::make_unique<MidiState>(tables)),
      links_(std::make_unique<ControllerLinks>()) {}

Synth::~Synth() = default;

void Synth::renderBlock(std::int16_t* block, int n) { renderBlock(block, n, {}); }

void Synth::preparePlan() {
    if (plan_->stale(modules_)) plan_->build(modules_);
}

// The plan holds for the whole block: events change what the MIDI modules read, never the
// table's structure, so the frames between two events are computed by the same plan.
void Synth::renderBlock(std::int16_t* block, int n, std::span<const MidiEvent> events) {
    if (plan_->stale(modules_)) plan_->build(modules_);
    plan_->beginBlock(tables_);
    if (modules_.clearCount() != clearsSeen_) {
        clearsSeen_ = modules_.clearCount();
        midi_->forgetBendRanges();
    }
    midi_->beginBlock(frames_);
    EngineContext c{tables_, noise_, modules_.auxSends()};
    c.midi = midi_.get();
    if (!events.empty()) {
        midi_->prepare(modules_);
        links_->prepare(modules_);
    }
    const auto frames = static_cast<std::uint32_t>(n / 2);
    std::uint32_t done = 0;
    for (std::size_t e = 0; e < events.size();) {
        // Events out of order count at the frame reached; those beyond the block at its last.
        const std::uint32_t at = std::clamp(events[e].frame, done, frames - 1);
        plan_->renderFrames(block + 2 * done, static_cast<int>(2 * (at - done)), c);
        done = at;
        for (; e < events.size() && (events[e].frame <= done || done == frames - 1); ++e) {
            midi_->apply(events[e], frames_ + done);
            links_->apply(events[e], modules_);
        }
    }
    plan_->renderFrames(block + 2 * done, static_cast<int>(2 * (frames - done)), c);
    plan_->endBlock();
    frames_ += frames;
}

void Synth::applyMidi(std::span<const MidiEvent> events) {
    if (events.empty()) return;
    midi_->prepare(modules_);
    links_->prepare(modules_);
    for (const MidiEvent& e : events) {
        midi_->apply(e, frames_);
        links_->apply(e, modules_);
    }
}

void Synth::renderBlockPlain(std::int16_t* block, int n) {
    EngineContext c{tables_, noise_, modules_.auxSends()};
    c.midi = midi_.get();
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
    frames_ += static_cast<std::uint64_t>(n / 2);
}

void Synth::fillSilence(std::int16_t* block, int n) { std::fill(block, block + n, std::int16_t{0}); }

}  // namespace ww
