#include "editor/PatchEditor.h"
#include "editor/PatchEditorImpl.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "editor/PatchEdits.h"
#include "file/Log.h"
#include "gui/ValueEntry.h"

namespace ww {

using editor::DragMode;

namespace {

constexpr int kTimerPeriodMs = 100;
constexpr int kScrollSettleTicks = 4;

}  // namespace

PatchEditor::PatchEditor(EditorServices services, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(services)) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // paint() covers every exposed pixel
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

void PatchEditor::setCableMode(int mode) {
    impl_->st.cableMode = mode;
    impl_->st.eraseRedrawPending = true;
    serveRepaintRequests();
}

void PatchEditor::setCableColorIndex(int index) { impl_->st.cableColorIndex = index; }

void PatchEditor::requestRedraw(bool erase) {
    (erase ? impl_->st.eraseRedrawPending : impl_->st.redrawPending) = true;
}

void PatchEditor::moduleDeleted(int slot) {
    if (impl_->st.cableSourceModule == slot) impl_->st.cableSourceModule = 0;
}

void PatchEditor::clearHistory() {
    impl_->history.clear();
    serveRepaintRequests();
}

void PatchEditor::runUndoable(const std::function<void()>& edit) {
    impl_->history.begin(impl_->table());
    edit();
    impl_->history.commit(impl_->table());
    impl_->st.eraseRedrawPending = true;
    serveRepaintRequests();
}

// --- Repaints.

bool PatchEditor::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // Every event the editor handles ends by serving the repaint requests; a paint's own
    // update() calls are harmless, Qt merges them.
    if (e->type() != QEvent::Paint) serveRepaintRequests();
    return handled;
}

void PatchEditor::serveRepaintRequests() {
    if (impl_->toldCanUndo != canUndo() || impl_->toldCanRedo != canRedo()) {
        impl_->toldCanUndo = canUndo();
        impl_->toldCanRedo = canRedo();
        emit undoRedoChanged(impl_->toldCanUndo, impl_->toldCanRedo);
    }
    editor::EditorState& st = impl_->st;
    if (st.moduleRedrawPending) {
        st.moduleRedrawPending = false;
        const Module& m = impl_->table()[st.dragModule];
        const editor::WindowRect r = editor::PatchPainter::moduleRect(m.x, m.y, m.width, m.height, impl_->view());
        const editor::WindowRect w{0, 0, width(), height()};
        if (m.type != kTypeEmpty && r.intersects(w)) {
            const auto left = std::max(r.left, w.left), top = std::max(r.top, w.top);
            const auto right = std::min(r.right, w.right), bottom = std::min(r.bottom, w.bottom);
            update(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                         static_cast<int>(bottom - top)));
        }
    }
    if (st.redrawPending || st.eraseRedrawPending) {
        st.redrawPending = false;
        st.eraseRedrawPending = false;
        update();
    }
}

void PatchEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const editor::EditorState& st = impl_->st;
    editor::PaintView view{impl_->view(), st.cableMode, st.cableSourceModule, st.cableSourceOutput,
                           st.scrollSettleTicks > 0};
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
    if (st.scrollSettleTicks > 0 && --st.scrollSettleTicks == 0) st.redrawPending = true;

    if (st.dragMode == DragMode::Move) {
        const QPoint q = QCursor::pos();
        if (q != st.dragAnchor) {
            const std::int64_t dx = q.x() - st.dragAnchor.x();
            const std::int64_t dy = q.y() - st.dragAnchor.y();
            if (st.dragModule != 0) {
                for (int s = 1; s < kNumSlots; ++s) {
                    Module& m = table[s];
                    if (m.type == kTypeEmpty || !m.selected) continue;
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
            st.dragAnchor = q;
            st.eraseRedrawPending = true;
        }
    } else if (st.dragMode == DragMode::Control || st.dragMode == DragMode::FineControl) {
        if (const std::int64_t up = impl_->pointer.sample(); up != 0) {
            Module& m = table[st.dragModule];
            setControl(m, st.dragControl, controlDragStep(control(m, st.dragControl), up, st.dragMode, -32768));
            impl_->services.session.markPatchModified();
            st.moduleRedrawPending = true;
        }
    }
    serveRepaintRequests();
}

// --- The mouse.

void PatchEditor::mousePressEvent(QMouseEvent* e) {
    editor::EditorState& st = impl_->st;
    ModuleTable& table = impl_->table();
    if (e->button() == Qt::RightButton) {
        if (st.dragMode == DragMode::None) {
            const QPoint global = e->globalPosition().toPoint();
            const QPoint local = mapFromGlobal(global);
            st.insertPosition = {clampToInt32(std::int64_t{local.x()} + impl_->view().x),
                                 clampToInt32(std::int64_t{local.y()} + impl_->view().y)};
            impl_->services.host.popupModuleMenu(global);
        } else if (st.dragMode == DragMode::Control) {
            st.dragMode = DragMode::FineControl;
        }
        return;
    }
    if (e->button() != Qt::LeftButton || st.dragMode != DragMode::None) return;

    const QPoint local = e->position().toPoint();
    const editor::Point64 p{std::int64_t{local.x()} + impl_->view().x, std::int64_t{local.y()} + impl_->view().y};
    st.dragModule = editor::moduleAt(table, p);
    if (editor::selectOnClick(table, st.dragModule, e->modifiers().testFlag(Qt::ControlModifier)))
        st.redrawPending = true;
    if (st.dragModule == 0) {
        st.dragAnchor = e->globalPosition().toPoint();
        st.dragMode = DragMode::Move;
        return;
    }

    const int slot = st.dragModule;
    const Module& m = table[slot];
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(m.type)];
    const std::int64_t rx = p.x - m.x;
    const std::int64_t ry = p.y - m.y;
    editor::UndoHistory& history = impl_->history;

    for (int i = 0; i < kNumInputs; ++i) {
        if (editor::hasInput(type, i) && editor::onInput(rx, ry, i)) {
            history.begin(table);
            table.toggleConnection(slot, i, st.cableSourceModule, st.cableSourceOutput, st.cableColorIndex);
            history.commit(table);
            st.eraseRedrawPending = true;  // the table asks for it too; a cable may have gone
        }
        if (editor::hasOutput(type, i) && editor::onOutput(rx, ry, m.width, i)) {
            st.cableSourceModule = slot;
            st.cableSourceOutput = i;
            st.redrawPending = true;
        }
    }
    for (int k = 0; k < kNumControls; ++k) {
        if (!editor::hasControl(type, k) || !editor::onControl(rx, ry, k)) continue;
        impl_->pointer.start(e->globalPosition().toPoint());
        st.dragControl = k;
        st.dragMode = DragMode::Control;
        setCursor(Qt::BlankCursor);
        if (!impl_->dragEditOpen) history.begin(table);
        impl_->dragEditOpen = true;
    }
    if (m.type == kTypeOsc) {
        if (const auto w = editor::waveButtonAt(rx, ry)) {
            history.begin(table);
            setKind(table[slot], kKindOscBase + *w);
            history.commit(table);
            st.redrawPending = true;
        }
    }
    if (const int tracks = editor::drumTracks(m.type); tracks > 0) {
        if (const auto cell = editor::drumCellAt(rx, ry, tracks)) {
            const std::size_t b = static_cast<std::size_t>(16 * cell->track + cell->step);
            if (b < m.buffer.size()) {
                history.begin(table);
                setBufferByte(table[slot], b, loadBufferByte(m, b) != 0 ? 0 : 1);
                history.commit(table);
                st.moduleRedrawPending = true;
            }
        }
    }
    if (editor::onTitleBar(rx, ry)) {
        st.dragAnchor = e->globalPosition().toPoint();
        st.dragMode = DragMode::Move;
        if (!impl_->dragEditOpen) history.begin(table);
        impl_->dragEditOpen = true;
    }
}

void PatchEditor::mouseReleaseEvent(QMouseEvent* e) {
    editor::EditorState& st = impl_->st;
    if (e->button() == Qt::RightButton) {
        if (st.dragMode == DragMode::FineControl) st.dragMode = DragMode::Control;
        return;
    }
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
        setControl(impl_->table()[st.dragModule], st.dragControl, 0);
        st.redrawPending = true;
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const std::optional<ControlRef> hit = controlAt(e->position().toPoint());
    if (!hit) return;
    if (st.dragMode == DragMode::Control || st.dragMode == DragMode::FineControl) {
        QMouseEvent release(QEvent::MouseButtonRelease, e->position(), e->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, e->modifiers());
        mouseReleaseEvent(&release);
    }
    const int slot = hit->slot, k = hit->control;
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
    const std::optional<ControlRef> hit = controlAt(e->position().toPoint());
    const QPoint delta = e->angleDelta();
    // Some systems turn a wheel with Shift held into a sideways one.
    const int notches = impl_->wheel.take(delta.y() != 0 ? delta.y() : delta.x());
    if (!hit || notches == 0 || impl_->st.dragMode != DragMode::None) return;
    Module& m = impl_->table()[hit->slot];
    const std::int32_t step = e->modifiers().testFlag(Qt::ShiftModifier) ? kFineWheelStep : kKnobWheelStep;
    const std::int32_t value = wheelStep(control(m, hit->control), notches, step, -32768);
    if (value == control(m, hit->control)) return;
    impl_->edit([&] { setControl(m, hit->control, value); }, false);
    impl_->services.session.markPatchModified();
}

std::optional<PatchEditor::ControlRef> PatchEditor::controlAt(QPoint local) {
    ModuleTable& table = impl_->table();
    const editor::Point64 p{std::int64_t{local.x()} + impl_->view().x, std::int64_t{local.y()} + impl_->view().y};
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
