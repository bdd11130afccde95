/*
 * Renders interleaved stereo, n int16 values per block, which is n / 2 frames. renderBlock
 * rebuilds the plan if it is stale and runs the frames between beginBlock and endBlock. The MIDI
 * overload cuts the block at event frames and applies the events between the pieces.
 * renderBlockPlain walks the slots directly, without a plan. frames_ counts the frames rendered so
 * far.
 */
#include <algorithm>

#include "engine/Synth.h"
#include "engine/dispatch.h"
#include "engine/midi.h"
#include "engine/plan.h"

namespace ww {

Synth::Synth(const EngineTables& tables)
    : tables_(tables), plan_(std::make_unique<WalkPlan>()), midi_(std::make_unique<MidiState>(tables)) {}

Synth::~Synth() = default;

void Synth::renderBlock(std::int16_t* block, int n) {
    // Checked on every call, so each piece of a MIDI-split block sees changes made before it.
    if (plan_->stale(modules_)) plan_->build(modules_);
    plan_->beginBlock(tables_);
    EngineContext c{tables_, noise_, modules_.auxSends()};
    c.midi = midi_.get();
    plan_->renderFrames(block, n, c);
    plan_->endBlock();
    frames_ += static_cast<std::uint64_t>(n / 2);
}

void Synth::renderBlock(std::int16_t* block, int n, std::span<const MidiEvent> events) {
    if (events.empty()) {
        renderBlock(block, n);
        return;
    }
    midi_->prepare(modules_);
    const int frames = n / 2;
    int done = 0;
    for (std::size_t e = 0; e < events.size();) {
        // Events are clamped into done..frames - 1. With 64 frames and done 10, an event at frame
        // 5 lands at 10 and one at frame 200 lands at 63.
        const int at = static_cast<int>(std::clamp<std::uint32_t>(events[e].frame, static_cast<std::uint32_t>(done),
                                                                  static_cast<std::uint32_t>(frames - 1)));
        // The frames before the event are rendered first, so the event acts from frame at onward.
        if (at > done) {
            renderBlock(block + 2 * done, 2 * (at - done));
            done = at;
        }
        for (; e < events.size() && events[e].frame <= static_cast<std::uint32_t>(done); ++e) midi_->apply(events[e], frames_);
        // Events at later frames than the block has count as its last.
        if (done == frames - 1)
            for (; e < events.size(); ++e) midi_->apply(events[e], frames_);
    }
    // Renders the rest, at least the last frame.
    renderBlock(block + 2 * done, 2 * (frames - done));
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
        // Each channel saturates on its own; the sums wrap while they are accumulated.
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
    frames_ += static_cast<std::uint64_t>(n / 2);
}

void Synth::fillSilence(std::int16_t* block, int n) { std::fill(block, block + n, std::int16_t{0}); }

}  // namespace ww
