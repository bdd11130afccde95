// The playing step in the patch editor: the audio thread leaves each sequencer's and drum
// module's step in the stream's mailbox after every block; a 30 ms timer, running only
// while the patch plays, takes those of the block being heard and repaints just the marks
// that moved: the old and the new lit knob, or the old and the new column.
#include <optional>

#include "audio/core/AudioStream.h"
#include "editor/PatchEditor.h"
#include "editor/PatchEditorImpl.h"

namespace ww {

namespace {

// Blocks come every 3 ms (256 values) to 186 ms (16384); a step shown 30 ms late still
// looks in time with the sound.
constexpr int kStepPeriodMs = 30;

bool sounding(PlayState state) { return state == PlayState::kPlaying || state == PlayState::kRecording; }

}  // namespace

void PatchEditor::initStepDisplay() {
    impl_->stepTimer.setInterval(kStepPeriodMs);
    connect(&impl_->stepTimer, &QTimer::timeout, this, [this] { stepTick(); });
    transportChanged(impl_->services.audio.playState());
}

int PatchEditor::shownStep(int slot) const { return impl_->shownSteps[static_cast<std::size_t>(slot)]; }

bool PatchEditor::followingSteps() const { return impl_->stepTimer.isActive(); }

void PatchEditor::transportChanged(PlayState state) {
    if (sounding(state)) {
        if (!impl_->stepTimer.isActive()) impl_->stepTimer.start();
        return;
    }
    impl_->stepTimer.stop();
    if (state != PlayState::kStopped) return;  // paused: the marks stay
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        std::int8_t& shown = impl_->shownSteps[static_cast<std::size_t>(slot)];
        if (shown < 0) continue;
        updateStepMark(slot, shown);
        shown = -1;
    }
}

void PatchEditor::stepTick() {
    StepMailbox::Steps heard;
    int patternStep = 0;
    const std::optional<std::uint64_t> block = impl_->services.audio.heardSteps(heard, patternStep);
    if (!block || *block == impl_->stepsBlock) return;  // the same block as at the last look
    impl_->stepsBlock = *block;
    const ModuleTable& table = impl_->table();
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        const int type = table[slot].type;
        std::int8_t& shown = impl_->shownSteps[static_cast<std::size_t>(slot)];
        // The block may still speak of a module the UI has just replaced: the mark must
        // suit the module there now.
        const int published = heard[static_cast<std::size_t>(slot)];
        const editor::StepMark mark = editor::stepMark(type, published);
        const int step = mark.control >= 0 || mark.column >= 0 ? published : -1;
        if (step == shown) continue;
        if (type != kTypeEmpty) {
            updateStepMark(slot, shown);
            updateStepMark(slot, step);
        }
        shown = static_cast<std::int8_t>(step);
    }
}

// Only the mark's own area: the old and the new mark of a module are repainted, not the
// module, so a step costs the editor two knobs or two columns.
void PatchEditor::updateStepMark(int slot, int step) {
    const Module& m = impl_->table()[slot];
    const editor::Box b = editor::stepMarkBox(m.type, step);
    if (b.width() <= 0) return;
    const editor::WindowRect r = editor::PatchPainter::moduleRect(m.x, m.y, m.width, m.height, impl_->view());
    // The mark in patch pixels relative to the view, then shown at the editor's zoom.
    updateArea(editor::zoomedRect({r.left + b.left, r.top + b.top, r.left + b.right, r.top + b.bottom},
                                  impl_->st.zoom));
}

}  // namespace ww
