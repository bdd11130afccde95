/*
 * A Qt widget that turns mouse, wheel, tooltip and timer events into edits of the module table
 * reached through impl_, and paints that table with impl_'s painter. State that lasts between
 * events lives in impl_->st. Handlers only raise its redrawPending, eraseRedrawPending or
 * moduleRedrawPending flags; serveRepaintRequests turns them into update() calls at the end of
 * each event (from event()) or timer tick, and also emits undoRedoChanged. Edits are wrapped in
 * history begin/commit pairs; a module move or knob drag opens one at the press and commits it at
 * the left release, so the whole drag is one undo step. A 100 ms timer applies drag movement,
 * counts down scroll settling and watches incoming MIDI controllers for learning.
 */
#include "editor/PatchEditor.h"
#include "editor/PatchEditorImpl.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cstdlib>

#include "editor/PatchEdits.h"
#include "engine/midi_learn.h"
#include "file/Log.h"
#include "gui/ValueEntry.h"

namespace ww {

using editor::DragMode;

namespace {

// Period of timerTick; drag steps, the scroll settle count and MIDI learn polling all advance once
// per tick.
constexpr int kTimerPeriodMs = 100;
// Each pan step resets scrollSettleTicks to this, so about four ticks after the last step the view
// gets a plain redraw; until then paint is told the view is still settling.
constexpr int kScrollSettleTicks = 4;

}  // namespace

// The timer starts here and runs for the widget's whole life; the connection uses this as context,
// so it goes away with the widget.
PatchEditor::PatchEditor(EditorServices services, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(services)) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // paint() covers every exposed pixel
    // Without tracking, move events come only while a button is held; drags read QCursor::pos() in
    // timerTick rather than move events anyway.
    setMouseTracking(false);
    impl_->timer.setInterval(kTimerPeriodMs);
    connect(&impl_->timer, &QTimer::timeout, this, [this] { timerTick(); });
    impl_->timer.start();
    initStepDisplay();
    impl_->services.log.write("Activated: patchEditorWindow\n");
}

PatchEditor::~PatchEditor() {
    impl_->timer.stop();
    impl_->services.log.write("Deactivated: patchEditorWindow\n");
}

const editor::EditorState& PatchEditor::state() const { return impl_->st; }
int PatchEditor::cableMode() const { return impl_->st.cableMode; }
int PatchEditor::cableColorIndex() const { return impl_->st.cableColorIndex; }
bool PatchEditor::canUndo() const { return impl_->history.canUndo(); }
bool PatchEditor::canRedo() const { return impl_->history.canRedo(); }
void PatchEditor::setPointerWarp(bool canWarp) { impl_->pointer.setPutBack(canWarp); }
bool PatchEditor::pointerWarp() const { return impl_->pointer.putBack(); }

// The mode is stored as given, with no range check, and the erase redraw is served at once because
// this can be called outside any editor event.
void PatchEditor::setCableMode(int mode) {
    impl_->st.cableMode = mode;
    impl_->st.eraseRedrawPending = true;
    serveRepaintRequests();
}

void PatchEditor::setCableColorIndex(int index) { impl_->st.cableColorIndex = index; }

int PatchEditor::zoom() const { return impl_->st.zoom; }

// Unlike zoomAround, the view offset is kept, so the patch point at the window's top-left stays in
// place; an unchanged zoom returns early without a repaint.
void PatchEditor::setZoom(int percent) {
    const int zoom = editor::clampZoom(percent);
    if (zoom == impl_->st.zoom) return;
    impl_->st.zoom = zoom;
    impl_->st.eraseRedrawPending = true;
    serveRepaintRequests();
}

// Keeps the patch point under `window` fixed while zooming. It is refused during any drag, because
// a drag adds up patch distances measured at the zoom it began with. Returns whether anything
// changed and serves no repaints itself; the calling event does.
bool PatchEditor::Impl::zoomAround(int zoom, QPointF window) {
    zoom = editor::clampZoom(zoom);
    if (zoom == st.zoom || st.dragMode != DragMode::None) return false;
    // The new offset is computed in 64 bits, then clamped to int32 so an extreme zoom near the
    // edge of patch space cannot wrap.
    const editor::Point64 v =
        editor::viewForZoom({view().x, view().y}, st.zoom, zoom, window.x(), window.y());
    view() = {clampToInt32(v.x), clampToInt32(v.y)};
    st.zoom = zoom;
    st.eraseRedrawPending = true;
    return true;
}

// Only raises a flag; the update happens when serveRepaintRequests next runs.
void PatchEditor::requestRedraw(bool erase) {
    (erase ? impl_->st.eraseRedrawPending : impl_->st.redrawPending) = true;
}

// Slot 0 stands for "none" throughout; resetting the learn menu's slot makes a later menu choice
// for the deleted module return early in learnChosen.
void PatchEditor::moduleDeleted(int slot) {
    if (impl_->st.cableSourceModule == slot) impl_->st.cableSourceModule = 0;
    if (impl_->st.learnModule == slot) impl_->st.learnModule = 0;
    if (impl_->learnMenuSlot == slot) impl_->learnMenuSlot = 0;
}

void PatchEditor::clearHistory() {
    impl_->history.clear();
    serveRepaintRequests();
}

// begin, edit, commit make a single undo step of whatever the edit changes; serving afterwards
// also emits undoRedoChanged if the edit made undo available.
void PatchEditor::runUndoable(const std::function<void()>& edit) {
    impl_->history.begin(impl_->table());
    edit();
    impl_->history.commit(impl_->table());
    impl_->st.eraseRedrawPending = true;
    serveRepaintRequests();
}

// --- Repaints.

bool PatchEditor::event(QEvent* e) {
    // Tooltip events are answered here and return early, so they never reach QWidget::event and
    // never serve repaint requests.
    if (e->type() == QEvent::ToolTip) {
        // A learned knob names its controller, a linked one its parameter.
        const auto* help = static_cast<QHelpEvent*>(e);
        // With no knob hit, a default link and parameter 0 give the else branch below, which hides
        // any shown tooltip.
        const std::optional<ControlRef> hit = controlAt(help->pos());
        const ControllerLink link =
            hit ? impl_->table()[hit->slot].links[static_cast<std::size_t>(hit->control)] : ControllerLink{};
        const int parameter =
            hit ? impl_->table()[hit->slot].parameters[static_cast<std::size_t>(hit->control)] : 0;
        if (link.learned() || parameter != 0) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(learnedKnobTooltip(link, parameter)),
                               this);
        } else {
            QToolTip::hideText();
            // Ignoring marks that no tooltip was shown, while returning true keeps QWidget::event
            // from handling it again.
            e->ignore();
        }
        return true;
    }
    const bool handled = QWidget::event(e);
    // Every event the editor handles ends by serving the repaint requests; a paint's own
    // update() calls are harmless, Qt merges them.
    if (e->type() != QEvent::Paint) serveRepaintRequests();
    return handled;
}

// undoRedoChanged is emitted only when either flag differs from what was last told, so repeated
// calls do not repeat the signal.
void PatchEditor::serveRepaintRequests() {
    if (impl_->toldCanUndo != canUndo() || impl_->toldCanRedo != canRedo()) {
        impl_->toldCanUndo = canUndo();
        impl_->toldCanRedo = canRedo();
        emit undoRedoChanged(impl_->toldCanUndo, impl_->toldCanRedo);
    }
    editor::EditorState& st = impl_->st;
    if (st.moduleRedrawPending) {
        st.moduleRedrawPending = false;
        // This relies on dragModule being the module just edited: mousePressEvent sets it before a
        // drum cell toggle, and it stays unchanged through a knob drag. An empty slot is skipped
        // so a deleted module's old rectangle is not used.
        const Module& m = impl_->table()[st.dragModule];
        if (m.type != kTypeEmpty)
            updateArea(editor::zoomedRect(
                editor::PatchPainter::moduleRect(m.x, m.y, m.width, m.height, impl_->view()), st.zoom));
    }
    // Both flags end in the same whole-widget update() here.
    if (st.redrawPending || st.eraseRedrawPending) {
        st.redrawPending = false;
        st.eraseRedrawPending = false;
        update();
    }
}

// Clips the area to the widget before calling update(); for example, an area from -20 to 50 across
// a 300-pixel-wide widget repaints x 0 with width 50, and an area wholly outside repaints nothing.
void PatchEditor::updateArea(const editor::WindowRect& area) {
    const editor::WindowRect w{0, 0, width(), height()};
    if (!area.intersects(w)) return;
    const auto left = std::max(area.left, w.left), top = std::max(area.top, w.top);
    const auto right = std::min(area.right, w.right), bottom = std::min(area.bottom, w.bottom);
    update(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top)));
}

// Paints only the exposed rectangle, then draws the empty-patch hint over it only when every slot
// from 1 up is empty; the loop returns as soon as it finds a module.
void PatchEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const editor::EditorState& st = impl_->st;
    editor::PaintView view{
        impl_->view(), st.cableMode, st.cableSourceModule, st.cableSourceOutput, st.scrollSettleTicks > 0,
        st.zoom};
    view.learnModule = st.learnModule;
    view.learnControl = st.learnControl;
    view.steps = &impl_->shownSteps;
    impl_->painter.paint(painter, impl_->table(), view, event->rect());
    const ModuleTable& table = impl_->table();
    for (int slot = 1; slot < kNumSlots; ++slot)
        if (table[slot].type != kTypeEmpty) return;
    painter.setPen(QColor(240, 240, 240));
    painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromLatin1(kEmptyPatchHint));
}

// --- The timer: settling after a scroll, drag steps.

void PatchEditor::timerTick() {
    editor::EditorState& st = impl_->st;
    ModuleTable& table = impl_->table();
    // The count drops once per tick and raises a redraw only on the tick that reaches zero; a
    // count already at zero is left alone.
    if (st.scrollSettleTicks > 0 && --st.scrollSettleTicks == 0) st.redrawPending = true;

    // Move covers both a title-bar drag of modules and a pan of the view from empty space.
    if (st.dragMode == DragMode::Move) {
        // The whole movement since the press, in patch pixels at the zoom, less what has
        // been moved: at 200 % a pointer step of one pixel moves half a patch pixel, and
        // the halves add up.
        const QPoint q = QCursor::pos();
        const editor::Point64 total{editor::patchDistance(q.x() - st.dragAnchor.x(), st.zoom),
                                    editor::patchDistance(q.y() - st.dragAnchor.y(), st.zoom)};
        // Only the part of the total not yet applied moves anything, so rounding in patchDistance
        // never builds up over many small pointer steps.
        if (total != st.dragMoved) {
            const std::int64_t dx = total.x - st.dragMoved.x;
            const std::int64_t dy = total.y - st.dragMoved.y;
            // A nonzero dragModule means the press was on a module's title bar: every selected
            // module moves, not just the pressed one. Otherwise the view shifts the opposite way,
            // so the patch follows the pointer.
            if (st.dragModule != 0) {
                for (int s = 1; s < kNumSlots; ++s) {
                    Module& m = table[s];
                    if (m.type == kTypeEmpty || !m.selected) continue;
                    // The sum is 64-bit; clamping keeps coordinates inside int32 at the edges of
                    // patch space.
                    m.x = clampToInt32(m.x + dx);
                    m.y = clampToInt32(m.y + dy);
                }
                impl_->services.session.markPatchModified();
            } else {
                PatchPoint& v = impl_->view();
                v.x = clampToInt32(v.x - dx);
                v.y = clampToInt32(v.y - dy);
                st.scrollSettleTicks = kScrollSettleTicks;
            }
            st.dragMoved = total;
            st.eraseRedrawPending = true;
        }
    } else if (st.dragMode == DragMode::Control || st.dragMode == DragMode::FineControl) {
        // A zero sample means the pointer has not moved since the last sample and the knob is left
        // untouched. The drag mode chooses the step size, and -32768 is the same lowest value the
        // typed value entry allows.
        if (const std::int64_t up = impl_->pointer.sample(); up != 0) {
            Module& m = table[st.dragModule];
            setControl(m, st.dragControl, controlDragStep(control(m, st.dragControl), up, st.dragMode, -32768));
            impl_->services.session.markPatchModified();
            // Only the dragged module's rectangle is repainted, through moduleRedrawPending.
            st.moduleRedrawPending = true;
        }
    }
    // MIDI learn and controller turns are checked on every tick, even with no drag.
    followMidiLearn();
    serveRepaintRequests();
}

// Builds the controller part, then the parameter part, then a hint. For example, controller 7 on
// channel 1 limited to 0..100, with parameter 3, gives "MIDI controller 7, channel 1, from 0 to
// 100; plugin parameter 3 (Ctrl and ...)". Parameter 3 alone gives "Plugin parameter 3 (Shift and
// a middle click forget it)". With neither, only the hint is returned, so callers check first.
std::string learnedKnobTooltip(ControllerLink link, int parameter) {
    std::string text;
    if (link.learned()) {
        const std::string range =
            link.fullRange() ? "" : ", from " + std::to_string(link.low) + " to " + std::to_string(link.high);
        text = "MIDI controller " + std::to_string(link.controller) + ", channel " + std::to_string(link.channel) +
               range;
    }
    if (parameter != 0) {
        if (!text.empty()) text += "; ";
        text += (text.empty() ? "Plugin parameter " : "plugin parameter ") + std::to_string(parameter);
    }
    return text + (link.learned() ? " (Ctrl and a middle click set its range, Shift and a middle click forget it)"
                                  : " (Shift and a middle click forget it)");
}

// --- MIDI learn and plugin parameters: a middle click on a knob opens the learn menu,
// whose first item makes the knob wait for the next controller moved; Shift and a middle
// click forget what it learned and the parameter it follows.

QMenu* PatchEditor::learnMenu() const { return impl_->learnMenu.get(); }

void PatchEditor::learnGesture(QPoint local, bool forget) {
    editor::EditorState& st = impl_->st;
    const std::optional<ControlRef> hit = controlAt(local);
    // A middle click on the knob that is already waiting just ends the wait, with no menu.
    const bool isWaiting = hit && st.learnModule == hit->slot && st.learnControl == hit->control;
    // A repaint is needed only if a waiting knob was drawn.
    if (st.learnModule != 0) st.redrawPending = true;
    st.learnModule = 0;  // a second click, or a click anywhere else, ends a wait
    if (!hit || isWaiting) return;
    impl_->learnMenuSlot = hit->slot;
    impl_->learnMenuControl = hit->control;
    // The type is kept so learnChosen can tell that the slot now holds a different module.
    impl_->learnMenuType = impl_->table()[hit->slot].type;
    // Shift skips the menu and goes straight to the forget item's handling.
    if (forget) return learnChosen(-1);

    // The menu is built once, on the first gesture, and reused. Each action carries its kind in
    // data(), which the refresh loop below reads.
    if (!impl_->learnMenu) {
        auto menu = std::make_unique<QMenu>(this);
        const auto item = [this](QMenu* in, const QString& text, int kind) {
            QAction* a = in->addAction(text);
            a->setData(kind);
            connect(a, &QAction::triggered, this, [this, kind] { learnChosen(kind); });
            return a;
        };
        item(menu.get(), QString::fromLatin1(kLearnMidiItem), 0);
        QMenu* parameters = menu->addMenu(QString::fromLatin1(kLearnParameterMenu));
        for (int n = 1; n <= kNumHostParameters; ++n)
            item(parameters, QString::fromLatin1(kLearnParameterMenu) + ' ' + QString::number(n), n)
                ->setCheckable(true);
        menu->addSeparator();
        item(menu.get(), QString::fromLatin1(kForgetLinksItem), -1);
        impl_->learnMenu = std::move(menu);
    }
    const Module& m = impl_->table()[hit->slot];
    const int parameter = m.parameters[static_cast<std::size_t>(hit->control)];
    // Refreshed before every popup. The parameter item equal to the knob's parameter is checked; 0
    // checks none because items start at 1. Forget is enabled only when there is a link to forget.
    for (QAction* a : impl_->learnMenu->actions()) {
        if (a->menu() != nullptr)
            for (QAction* p : a->menu()->actions()) p->setChecked(p->data().toInt() == parameter);
        if (a->data().toInt() == -1)
            a->setEnabled(parameter != 0 || m.links[static_cast<std::size_t>(hit->control)].learned());
    }
    // popup() does not block; the choice arrives later through learnChosen, which is why the
    // target was stored in impl_.
    impl_->learnMenu->popup(mapToGlobal(local));
}

// learnMenuSlot is cleared first, so a second trigger for the same popup finds slot 0 and does
// nothing.
void PatchEditor::learnChosen(int item) {
    editor::EditorState& st = impl_->st;
    ModuleTable& table = impl_->table();
    const int slot = impl_->learnMenuSlot, k = impl_->learnMenuControl;
    impl_->learnMenuSlot = 0;
    // The module may have gone while the menu was open.
    if (slot == 0 || table[slot].type != impl_->learnMenuType) return;
    st.redrawPending = true;
    const Module& m = table[slot];
    // Kind 0 starts a wait. learnFrom records the current seen count, so only a controller
    // arriving after this moment completes it.
    if (item == 0) {
        st.learnModule = slot;
        st.learnControl = k;
        st.learnType = m.type;
        st.learnFrom = impl_->services.synth.controllerLinks().lastSeen().count;
        return;
    }
    const int parameter = m.parameters[static_cast<std::size_t>(k)];
    const bool learned = m.links[static_cast<std::size_t>(k)].learned();
    // Forget clears the controller link and the parameter link inside a single edit call, and does
    // nothing when neither is set.
    if (item < 0) {
        if (parameter == 0 && !learned) return;
        impl_->edit(
            [&] {
                if (learned) table.setControllerLink(slot, k, {});
                if (parameter != 0) table.setParameterLink(slot, k, 0);
            },
            false);
    } else {
        // Choosing the parameter the knob follows unlinks it.
        impl_->edit([&] { table.setParameterLink(slot, k, item == parameter ? 0 : item); }, false);
    }
    impl_->services.session.markPatchModified();
    serveRepaintRequests();
}

// Ctrl and a middle click on a learned knob: an entry to type the values the controller's
// lowest and highest positions give, "low high".
void PatchEditor::openLearnedRange(QPoint local) {
    const std::optional<ControlRef> hit = controlAt(local);
    if (!hit) return;
    const Module& m = impl_->table()[hit->slot];
    const ControllerLink was = m.links[static_cast<std::size_t>(hit->control)];
    if (!was.learned()) return;
    // The entry is prefilled with "low high". The validator rejects text that does not parse
    // within these int16 limits. The apply callback runs later, so it checks the module and link
    // again before writing.
    constexpr std::int32_t kLower = -32768, kUpper = 32767;
    ValueEntry::openText(
        this, local + QPoint(-8, -8), QString("%1 %2").arg(was.low).arg(was.high), "-000000 -000000",
        [](const std::string& text) { return parseControlRange(text, kLower, kUpper).has_value(); },
        [this, slot = hit->slot, k = hit->control, type = m.type, was](const std::string& text) {
            const TypedRange range = *parseControlRange(text, kLower, kUpper);
            ModuleTable& table = impl_->table();
            ControllerLink link = table[slot].links[static_cast<std::size_t>(k)];
            // The module or its link went meanwhile.
            if (table[slot].type != type || link.channel != was.channel || link.controller != was.controller)
                return;
            // The parser is given the int16 limits as its bounds.
            link.low = static_cast<std::int16_t>(range.low);
            link.high = static_cast<std::int16_t>(range.high);
            // An unchanged range makes no edit and so no undo step.
            if (link == table[slot].links[static_cast<std::size_t>(k)]) return;
            impl_->edit([&] { table.setControllerLink(slot, k, link); }, false);
            impl_->services.session.markPatchModified();
            serveRepaintRequests();
        },
        parentWidget());
}

// Runs on every timer tick. It ends a learn wait when the module's type changes or when a
// controller arrives, and it redraws whenever controllers have turned knobs.
void PatchEditor::followMidiLearn() {
    editor::EditorState& st = impl_->st;
    ModuleTable& table = impl_->table();
    const ControllerLinks& links = impl_->services.synth.controllerLinks();
    if (st.learnModule != 0) {
        const ControllerSeen seen = links.lastSeen();
        // A different type in the slot means the waiting module went; the wait is dropped without
        // a link.
        if (table[st.learnModule].type != st.learnType) {
            st.learnModule = 0;
            st.redrawPending = true;
        } else if (seen.channel != 0 && seen.count != st.learnFrom) {
            const int slot = st.learnModule, k = st.learnControl;
            // The wait is cleared before the edit, so the same report cannot link the knob twice.
            st.learnModule = 0;
            const ControllerLink link{static_cast<std::uint8_t>(seen.channel),
                                      static_cast<std::uint8_t>(seen.controller)};
            impl_->edit([&] { table.setControllerLink(slot, k, link); }, false);
            impl_->services.session.markPatchModified();
        }
    }
    // Knobs turned by their controllers show their new values.
    if (const std::uint32_t turns = links.turns(); turns != st.turnsSeen) {
        st.turnsSeen = turns;
        st.redrawPending = true;
        impl_->services.session.markPatchModified();
    }
}

// --- The mouse.

void PatchEditor::mousePressEvent(QMouseEvent* e) {
    // A press beside an open quick-add field closes it (the focus would stay in the field:
    // the editor takes none).
    if (impl_->quickAdd) impl_->quickAdd->dismiss();
    editor::EditorState& st = impl_->st;
    ModuleTable& table = impl_->table();
    // Middle clicks are ignored during any drag; Ctrl opens the range entry, otherwise the learn
    // gesture runs, with Shift meaning forget.
    if (e->button() == Qt::MiddleButton) {
        if (st.dragMode != DragMode::None) return;
        if (e->modifiers().testFlag(Qt::ControlModifier))
            openLearnedRange(e->position().toPoint());
        else
            learnGesture(e->position().toPoint(), e->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    // An idle right click stores the patch point for the module menu's insert position. During a
    // coarse knob drag it switches to fine until the right button is released.
    if (e->button() == Qt::RightButton) {
        if (st.dragMode == DragMode::None) {
            const QPoint global = e->globalPosition().toPoint();
            st.insertPosition = impl_->patchPoint(mapFromGlobal(e->globalPosition()));
            impl_->services.host.popupModuleMenu(global);
        } else if (st.dragMode == DragMode::Control) {
            st.dragMode = DragMode::FineControl;
        }
        return;
    }
    // Left presses start nothing while a drag is already on.
    if (e->button() != Qt::LeftButton || st.dragMode != DragMode::None) return;

    const editor::Point64 p = impl_->patchPoint64(e->position());
    const QPoint global = e->globalPosition().toPoint();
    // dragModule is 0 when the press hits no module; selectOnClick reports whether the selection
    // changed.
    st.dragModule = editor::moduleAt(table, p);
    if (editor::selectOnClick(table, st.dragModule, e->modifiers().testFlag(Qt::ControlModifier)))
        st.redrawPending = true;
    // A press on empty space pans the view. No history edit is opened, so a pan is not an undo
    // step.
    if (st.dragModule == 0) {
        impl_->startMove(global);
        return;
    }

    const int slot = st.dragModule;
    const Module& m = table[slot];
    // Every part hit at the point is handled, so one press may act on more than one part.
    for (const editor::Hit& hit : editor::hitsAt(m.type, m.width, p.x - m.x, p.y - m.y)) {
        switch (hit.part) {
            case editor::Part::Input: impl_->toggleInput(slot, hit.index); break;
            case editor::Part::Output:
                st.cableSourceModule = slot;
                st.cableSourceOutput = hit.index;
                st.redrawPending = true;
                break;
            case editor::Part::Control:
                impl_->startControlDrag(hit.index, global);
                // The cursor is hidden for the knob drag; mouseReleaseEvent restores it for every
                // drag other than Move.
                setCursor(Qt::BlankCursor);
                break;
            case editor::Part::WaveButton: impl_->setWaveform(slot, hit.index); break;
            case editor::Part::DrumCell: impl_->toggleDrumCell(slot, hit.cell); break;
            // A title-bar press moves the selection as one undo step, opened here and committed on
            // the left release.
            case editor::Part::TitleBar:
                impl_->startMove(global);
                impl_->openDragEdit();
                break;
        }
    }
}

// dragMoved starts at zero because timerTick measures the total from the anchor and applies only
// the difference.
void PatchEditor::Impl::startMove(QPoint global) {
    st.dragAnchor = global;
    st.dragMoved = {};
    st.dragMode = DragMode::Move;
}

// The flag keeps begin from being called twice when one press opens both a title-bar move and a
// knob drag.
void PatchEditor::Impl::openDragEdit() {
    if (!dragEditOpen) history.begin(table());
    dragEditOpen = true;
}

void PatchEditor::Impl::startControlDrag(int control, QPoint global) {
    pointer.start(global);
    st.dragControl = control;
    st.dragMode = DragMode::Control;
    openDragEdit();
}

// Each click is its own undo step, using the current cable pick as the source (0 when none is
// picked).
void PatchEditor::Impl::toggleInput(int slot, int input) {
    ModuleTable& modules = table();
    history.begin(modules);
    modules.toggleConnection(slot, input, st.cableSourceModule, st.cableSourceOutput, st.cableColorIndex);
    history.commit(modules);
    st.eraseRedrawPending = true;  // the table asks for it too; a cable may have gone
}

void PatchEditor::Impl::setWaveform(int slot, int waveform) {
    ModuleTable& modules = table();
    history.begin(modules);
    setKind(modules[slot], oscKind(static_cast<OscWaveform>(waveform)));
    history.commit(modules);
    st.redrawPending = true;
}

// The byte index is 16 per track plus the step; track 2, step 5 gives byte 37. An index past the
// buffer is ignored, and any nonzero byte becomes 0 while 0 becomes 1.
void PatchEditor::Impl::toggleDrumCell(int slot, editor::DrumCell cell) {
    ModuleTable& modules = table();
    const Module& m = modules[slot];
    const std::size_t b = static_cast<std::size_t>(16 * cell.track + cell.step);
    if (b >= m.buffer.size()) return;
    history.begin(modules);
    setBufferByte(modules[slot], b, loadBufferByte(m, b) != 0 ? 0 : 1);
    history.commit(modules);
    st.moduleRedrawPending = true;
}

void PatchEditor::mouseReleaseEvent(QMouseEvent* e) {
    editor::EditorState& st = impl_->st;
    if (e->button() == Qt::RightButton) {
        // Releasing the right button returns a fine drag to coarse steps; the drag itself
        // continues.
        if (st.dragMode == DragMode::FineControl) st.dragMode = DragMode::Control;
        return;
    }
    // Only a left release ends a drag, and the history step opened at the press is committed here.
    if (e->button() != Qt::LeftButton || st.dragMode == DragMode::None) return;
    if (st.dragMode != DragMode::Move) unsetCursor();
    st.dragMode = DragMode::None;
    if (impl_->dragEditOpen) {
        impl_->dragEditOpen = false;
        impl_->history.commit(impl_->table());
    }
}

void PatchEditor::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double right click while a control is held resets it. A double left click on a
    // knob opens the entry to type its value (the drag its second press began ends
    // first); elsewhere it acts as the single click that came before it.
    editor::EditorState& st = impl_->st;
    if (e->button() == Qt::RightButton && st.dragMode == DragMode::Control) {
        // This makes no history step of its own: the drag's edit is still open and is committed by
        // the left release.
        setControl(impl_->table()[st.dragModule], st.dragControl, 0);
        st.redrawPending = true;
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const std::optional<ControlRef> hit = controlAt(e->position());
    if (!hit) return;
    // A synthetic release ends the drag, restores the cursor and commits its step before the value
    // entry opens.
    if (st.dragMode == DragMode::Control || st.dragMode == DragMode::FineControl) {
        QMouseEvent release(QEvent::MouseButtonRelease, e->position(), e->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, e->modifiers());
        mouseReleaseEvent(&release);
    }
    const int slot = hit->slot, k = hit->control;
    // The entry's callback runs later; it checks the slot's type so a value is not written into a
    // module that replaced the one clicked.
    ValueEntry::open(
        this, e->position().toPoint() + QPoint(-8, -8), control(impl_->table()[slot], k), {-32768, 32767},
        [this, slot, k, type = impl_->table()[slot].type](std::int32_t value) {
            Module& m = impl_->table()[slot];
            if (m.type != type) return;  // the module went meanwhile
            impl_->edit([&] { setControl(m, k, value); }, false);
            impl_->services.session.markPatchModified();
            serveRepaintRequests();
        },
        parentWidget());
}

void PatchEditor::wheelEvent(QWheelEvent* e) {
    const QPoint delta = e->angleDelta();
    if (e->modifiers().testFlag(Qt::ControlModifier)) {
        // Ctrl+wheel zooms around the pointer, a step a notch (while no drag is on: a drag
        // measures in patch pixels at one zoom).
        const int notches = impl_->zoomWheel.take(delta.y() != 0 ? delta.y() : delta.x());
        // Zero notches means there is nothing to zoom yet.
        if (notches == 0) return;
        int zoom = impl_->st.zoom;
        // The zoom is stepped once per notch, with the sign of notches giving the direction.
        for (int n = 0; n < std::abs(notches); ++n) zoom = editor::zoomStep(zoom, notches);
        // The result is ignored; during a drag the zoom is simply refused.
        impl_->zoomAround(zoom, e->position());
        return;
    }
    const std::optional<ControlRef> hit = controlAt(e->position());
    // Some systems turn a wheel with Shift held into a sideways one.
    const int notches = impl_->wheel.take(delta.y() != 0 ? delta.y() : delta.x());
    if (!hit || notches == 0 || impl_->st.dragMode != DragMode::None) return;
    Module& m = impl_->table()[hit->slot];
    const std::int32_t step = e->modifiers().testFlag(Qt::ShiftModifier) ? kFineWheelStep : kKnobWheelStep;
    const std::int32_t value = wheelStep(control(m, hit->control), notches, step, -32768);
    // A value that did not change makes no edit and no undo step; repaint requests are served when
    // event() returns.
    if (value == control(m, hit->control)) return;
    impl_->edit([&] { setControl(m, hit->control, value); }, false);
    impl_->services.session.markPatchModified();
}

// Finds the module under the point, then tests each control that type has; if controls overlap,
// the highest-numbered one wins, because later matches overwrite earlier ones.
std::optional<PatchEditor::ControlRef> PatchEditor::controlAt(QPointF local) {
    ModuleTable& table = impl_->table();
    const editor::Point64 p = impl_->patchPoint64(local);
    const int slot = editor::moduleAt(table, p);
    if (slot == 0) return std::nullopt;
    const Module& m = table[slot];
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(m.type)];
    std::optional<ControlRef> hit;
    for (int k = 0; k < kNumControls; ++k)
        if (editor::hasControl(type, k) && editor::onControl(p.x - m.x, p.y - m.y, k)) hit = ControlRef{slot, k};
    return hit;
}

}  // namespace ww
