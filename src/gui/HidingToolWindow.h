// A tool window: a top-level window owned by the main window that is hidden, never
// destroyed, when the user closes it, and that gives the keyboard focus back to its owner
// then, since the main window takes every key. UI thread only.
#pragma once

#include <QWidget>

class QKeyEvent;

namespace ww {

class HidingToolWindow : public QWidget {
public:
    HidingToolWindow(QWidget* owner, Qt::WindowFlags flags);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window as its close box does; true when the key was Escape. Windows
    // that take keys call it first in their keyPressEvent.
    bool closeOnEscape(QKeyEvent* event);
};

}  // namespace ww
