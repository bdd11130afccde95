// Placeholder until the editor lands: a grey page with the editor's life lines.
#include "editor/PatchEditor.h"

#include <QKeyEvent>
#include <QPainter>

#include "file/Log.h"

namespace ww {

struct PatchEditor::Impl {
    EditorServices services;
    int cableMode = 0;
    int cableColorIndex = 0;
};

PatchEditor::PatchEditor(EditorServices services, QWidget* parent)
    : QWidget(parent), impl_(std::make_unique<Impl>(Impl{services})) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    impl_->services.log.write("Activated: patchEditorWindow\n");
}

PatchEditor::~PatchEditor() { impl_->services.log.write("Deactivated: patchEditorWindow\n"); }

void PatchEditor::command(int id) {
    if (id >= 14 && id <= 18) {
        impl_->cableColorIndex = id - 14;
        impl_->services.host.updateCableChecks();
    } else if (id >= 27 && id <= 29) {
        impl_->cableMode = id - 27;
        impl_->services.host.updateCableChecks();
    }
}

void PatchEditor::forwardKeyPress(QKeyEvent*) {}
void PatchEditor::forwardKeyRelease(QKeyEvent*) {}
int PatchEditor::cableMode() const { return impl_->cableMode; }
void PatchEditor::setCableMode(int mode) {
    impl_->cableMode = mode;
    update();
}
int PatchEditor::cableColorIndex() const { return impl_->cableColorIndex; }
void PatchEditor::setCableColorIndex(int index) { impl_->cableColorIndex = index; }
void PatchEditor::requestRedraw(bool) { update(); }
void PatchEditor::moduleDeleted(int) {}
void PatchEditor::clearHistory() {}
void PatchEditor::runUndoable(const std::function<void()>& edit) { edit(); }

}  // namespace ww
