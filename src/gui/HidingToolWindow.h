// A tool window: a top-level window owned by the main window that is hidden, never
// destroyed, when the user closes it, and that gives the keyboard focus back to its owner
// then, since the main window takes every key. F1 asks for the window's help page. UI
// thread only.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace ww {

class HidingToolWindow : public QWidget {
public:
    HidingToolWindow(QWidget* owner, Qt::WindowFlags flags);

    // What F1 in the window does: shows the window's help page. Nothing until set.
    void setHelpKey(std::function<void()> showHelp) { showHelp_ = std::move(showHelp); }

protected:
    // A shown window's title bar is kept on the screen (see keepTitleBarOnScreen).
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // F1 only, for windows that take no keys.
    void keyPressEvent(QKeyEvent* event) override;
    // F1 shows the window's help; true when the key was F1.
    bool helpKey(QKeyEvent* event);
    // Escape closes the window as its close box does, F1 shows its help; true when the key
    // was one of them. Windows that take keys call it first in their keyPressEvent.
    bool windowKey(QKeyEvent* event);

private:
    std::function<void()> showHelp_;
    // A window placed before the window manager framed it gets its client at the point
    // and its title bar above, which may be off the top of the screen: then it could be
    // neither moved nor closed. Once the frame is known (polled for a while after each
    // show), a frame that starts above the screen's work area, or reaches past its left or
    // right side, is moved in.
    void keepTitleBarOnScreen();
    QTimer frameWatch_;
    int frameWatchTicks_ = 0;
};

}  // namespace ww
