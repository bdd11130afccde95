#include "gui/HidingToolWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace ww {

HidingToolWindow::HidingToolWindow(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, Qt::Tool | flags) {}

void HidingToolWindow::closeEvent(QCloseEvent* event) {
    // Accepting hides a window that is not deleted on close; it keeps its state.
    event->accept();
    if (QWidget* owner = parentWidget()) owner->activateWindow();
}

bool HidingToolWindow::closeOnEscape(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return false;
    close();
    return true;
}

}  // namespace ww
