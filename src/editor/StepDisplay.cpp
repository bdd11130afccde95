// The playing step in the patch editor: the audio thread leaves each sequencer's and drum
// module's step in the stream's mailbox after every block; a 30 ms timer, running only
// while the patch plays, takes them and repaints just the modules whose step changed.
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
        shown = -1;
        updateModule(slot);
    }
}

void PatchEditor::stepTick() {
    const StepMailbox& steps = impl_->services.audio.steps();
    const std::uint64_t count = steps.count();
    if (count == impl_->stepsCount) return;  // no block since the last look
    impl_->stepsCount = count;
    const ModuleTable& table = impl_->table();
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        const int type = table[slot].type;
        std::int8_t& shown = impl_->shownSteps[static_cast<std::size_t>(slot)];
        // The mailbox may still speak of a module the UI has just replaced: the mark
        // must suit the module there now.
        const int published = steps.step(slot);
        const editor::StepMark mark = editor::stepMark(type, published);
        const int step = mark.control >= 0 || mark.column >= 0 ? published : -1;
        if (step == shown) continue;
        shown = static_cast<std::int8_t>(step);
        if (type != kTypeEmpty) updateModule(slot);
    }
}

void PatchEditor::updateModule(int slot) {
    const Module& m = impl_->table()[slot];
    const editor::WindowRect r = editor::PatchPainter::moduleRect(m.x, m.y, m.width, m.height, impl_->view());
    const editor::WindowRect w{0, 0, width(), height()};
    if (!r.intersects(w)) return;
    const auto left = std::max(r.left, w.left), top = std::max(r.top, w.top);
    const auto right = std::min(r.right, w.right), bottom = std::min(r.bottom, w.bottom);
    update(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top)));
}

}  // namespace ww
