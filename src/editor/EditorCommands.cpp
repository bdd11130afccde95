// The editor's commands (menus, toolbar, popup menu, its keys of the command table) and
// the keys the main window passes on.
#include <QCursor>
#include <QKeyEvent>
#include <optional>

#include "audio/core/AudioStream.h"
#include "editor/PatchEdits.h"
#include "editor/PatchEditorImpl.h"
#include "editor/QuickAdd.h"
#include "file/Log.h"
#include "gui/CommandTable.h"
#include "gui/Commands.h"
#include "help/HelpTexts.h"

namespace ww {

void PatchEditor::Impl::copySelectedToClipboard() {
    const std::string text = services.session.selectionText();
    // The clipboard takes a NUL-terminated copy; the log names it by a running number.
    services.session.logClipboardCopy(text.size() + 1, ++clipboardCopies);
    services.host.setClipboardText(text);
}

void PatchEditor::Impl::loadDataFromClipboard() {
    const std::string text = services.host.clipboardText();
    if (text.empty()) return;  // no text on the clipboard: nothing, not even the log line
    edit([&] { services.session.pasteText(text); });
}

void PatchEditor::Impl::showContextHelp() {
    for (int s = 1; s < kNumSlots; ++s) {
        const Module& m = table()[s];
        if (m.type == kTypeEmpty || !m.selected) continue;
        // A type without a help page ("???" from a file) sends no text: the help window
        // then shows its own message.
        services.host.showHelp("", help::moduleHelp(m.type));
        return;
    }
    services.host.showHelp("", std::string(help::editorText()));
}

void PatchEditor::Impl::dropStaleCableSource() {
    if (st.cableSourceModule != 0 && table()[st.cableSourceModule].type == kTypeEmpty) st.cableSourceModule = 0;
}

void PatchEditor::Impl::zoomCommand(int id, QPointF around) {
    const int zoom = id == cmd::kZoomIn    ? editor::zoomStep(st.zoom, 1)
                     : id == cmd::kZoomOut ? editor::zoomStep(st.zoom, -1)
                                           : editor::kZoomNormal;
    zoomAround(zoom, around);
}

void PatchEditor::Impl::undo() {
    if (st.dragMode != editor::DragMode::None || !history.undo(table())) return;
    dropStaleCableSource();
    services.session.markPatchModified();
    st.eraseRedrawPending = true;
}

void PatchEditor::Impl::redo() {
    if (st.dragMode != editor::DragMode::None || !history.redo(table())) return;
    dropStaleCableSource();
    services.session.markPatchModified();
    st.eraseRedrawPending = true;
}

void PatchEditor::command(int id) {
    Impl& d = *impl_;
    ModuleTable& table = d.table();
    // One case per row of the command table; a range's item is id - row->id.
    const CommandRow* row = findCommand(id);
    const int index = row ? id - row->id : 0;
    switch (row ? row->id : 0) {
        case cmd::kCut:
        case cmd::kDelete:
            if (id == cmd::kCut) d.copySelectedToClipboard();
            d.edit([&] { editor::deleteSelected(table); });
            d.dropStaleCableSource();
            break;
        case cmd::kCopy: d.copySelectedToClipboard(); break;
        case cmd::kPaste: d.loadDataFromClipboard(); break;
        case cmd::kClone: d.edit([&] { editor::cloneSelected(table); }, false); break;
        case cmd::kSelectAll:
            if (editor::selectAll(table)) d.st.redrawPending = true;
            break;
        case cmd::kContextHelp: d.showContextHelp(); break;
        case cmd::kUndo: d.undo(); break;
        case cmd::kRedo: d.redo(); break;
        case cmd::kZoomIn:
        case cmd::kZoomOut:
        case cmd::kZoomReset: d.zoomCommand(id, QPointF(width() / 2.0, height() / 2.0)); break;
        case cmd::kCableColor0:
            d.st.cableColorIndex = d.st.cableMode == 0 ? 0 : index;
            d.services.host.updateCableChecks();
            break;
        case cmd::kCableMode0:
            d.st.cableMode = index;
            if (d.st.cableMode == 0) d.st.cableColorIndex = 0;
            d.services.host.updateCableChecks();
            d.st.eraseRedrawPending = true;
            break;
        case cmd::kBufferSize256:
            d.services.audio.setBufferSize(256 << index);
            d.services.host.updateBufferSizeChecks();
            break;
        case cmd::kModuleFirst:
            d.edit([&] { editor::createModuleAt(table, id - cmd::kModuleBase, d.st.insertPosition); }, false);
            break;
        default: break;
    }
    serveRepaintRequests();
}

void PatchEditor::forwardKeyPress(QKeyEvent* e) {
    Impl& d = *impl_;
    ModuleTable& table = d.table();
    const bool ctrl = e->modifiers().testFlag(Qt::ControlModifier);

    // Tab (no key of the table, and no focus move: the main window keeps the focus) opens
    // quick add at the pointer.
    if (e->key() == Qt::Key_Tab &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        openQuickAdd(mapFromGlobal(QCursor::pos()));
        serveRepaintRequests();
        return;
    }

    // Keys with no menu item: the arrows move the pointer.
    switch (e->key()) {
        case Qt::Key_Left: QCursor::setPos(QCursor::pos() + QPoint(-d.st.cursorStep, 0)); break;
        case Qt::Key_Right: QCursor::setPos(QCursor::pos() + QPoint(d.st.cursorStep, 0)); break;
        case Qt::Key_Up: QCursor::setPos(QCursor::pos() + QPoint(0, -d.st.cursorStep)); break;
        case Qt::Key_Down: QCursor::setPos(QCursor::pos() + QPoint(0, d.st.cursorStep)); break;
        default: break;
    }
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (const std::optional<int> id = commandForKey(e->key(), e->modifiers(), CommandTarget::Editor)) {
        // The zoom keys zoom around the pointer when it is over the editor.
        if (*id == cmd::kZoomIn || *id == cmd::kZoomOut || *id == cmd::kZoomReset)
            d.zoomCommand(*id,
                          rect().contains(cursor) ? QPointF(cursor) : QPointF(width() / 2.0, height() / 2.0));
        else
            command(*id);
    }

    // The character it types; with Ctrl held, none.
    if (!ctrl && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        d.st.insertPosition = d.patchPoint(cursor);
        d.services.host.popupModuleMenu(mapToGlobal(cursor));
    } else if (!ctrl && e->text().size() == 1) {
        const char c = e->text().at(0).toLatin1();
        if (c == '+' || c == '-') {
            d.edit([&] { editor::resizeSelected(table, c == '+' ? 1 : -1); });
        } else if (c == '/') {
            d.services.log.write(editor::objectTypeDump(table));
        } else if (const int type = editor::keyModuleType(c); type != 0) {
            d.edit([&] { editor::createModuleAt(table, type, d.patchPoint(cursor)); }, false);
        }
    }

    d.st.cursorStep = 8;  // held keys repeat in bigger steps
    serveRepaintRequests();
}

const std::vector<int>& PatchEditor::recentTypes() const { return impl_->recentTypes; }
void PatchEditor::setRecentTypes(std::vector<int> types) { impl_->recentTypes = std::move(types); }
editor::QuickAddField* PatchEditor::quickAddField() const { return impl_->quickAdd.data(); }

void PatchEditor::openQuickAdd(QPoint window) {
    Impl& d = *impl_;
    if (d.quickAdd) return;
    // The module goes where the pointer was when the field opened, as a popup menu item's
    // goes where the menu opened.
    const PatchPoint at = d.patchPoint(window);
    d.quickAdd = editor::QuickAddField::open(
        this, window, d.services.kit, d.recentTypes,
        [this, at](int type) {
            impl_->st.insertPosition = at;
            command(cmd::kModuleBase + type);
            editor::rememberQuickAddType(impl_->recentTypes, type);
            emit recentTypesChanged();
        },
        parentWidget());
}

void PatchEditor::forwardKeyRelease(QKeyEvent* e) {
    // Auto-repeat comes as release and press pairs; only the real release ends the run.
    if (!e->isAutoRepeat()) impl_->st.cursorStep = 1;
    serveRepaintRequests();
}

}  // namespace ww
