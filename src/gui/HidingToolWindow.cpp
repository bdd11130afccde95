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

void HidingToolWindow::keyPressEvent(QKeyEvent* event) {
    if (!helpKey(event)) QWidget::keyPressEvent(event);
}

bool HidingToolWindow::windowKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return helpKey(event);
    close();
    return true;
}

bool HidingToolWindow::helpKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) return false;
    if (showHelp_) showHelp_();
    return true;
}

}  // namespace ww
