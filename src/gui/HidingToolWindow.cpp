#include "gui/HidingToolWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <algorithm>

namespace ww {

namespace {
constexpr int kFrameWatchPeriodMs = 50;
constexpr int kFrameWatchTicks = 40;  // two seconds
}  // namespace

HidingToolWindow::HidingToolWindow(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, Qt::Tool | flags) {
    frameWatch_.setInterval(kFrameWatchPeriodMs);
    connect(&frameWatch_, &QTimer::timeout, this, [this] { keepTitleBarOnScreen(); });
}

bool HidingToolWindow::event(QEvent* event) {
    if (event->type() == QEvent::Show) {
        frameWatchTicks_ = kFrameWatchTicks;
        frameWatch_.start();
    } else if (event->type() == QEvent::Hide) {
        frameWatch_.stop();
    }
    return QWidget::event(event);
}

void HidingToolWindow::keepTitleBarOnScreen() {
    // The window manager frames and places the window in its own time: watch the whole
    // while. Without one, the frame is the window and nothing happens.
    if (--frameWatchTicks_ <= 0) frameWatch_.stop();
    const QRect frame = frameGeometry();
    const QScreen* on = screen();
    if (!on || frame == geometry()) return;
    const QRect area = on->availableGeometry();
    // The title bar whole on the screen: its buttons sit at its right end.
    const int dx = frame.right() > area.right() ? std::max(area.right() - frame.right(), area.left() - frame.left())
                                                : std::max(0, area.left() - frame.left());
    const int dy = std::max(0, area.top() - frame.top());
    if (dx != 0 || dy != 0) setGeometry(geometry().translated(dx, dy));
}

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
