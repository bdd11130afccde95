// The main window's client area: paints the toolbar, takes its clicks and the keys, and
// holds the page windows. UI thread only.
#pragma once

#include <QWidget>

namespace ww {

class MainWindow;

class ClientArea final : public QWidget {
public:
    explicit ClientArea(MainWindow& window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;  // the toolbar buttons' tooltips
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab goes to the editor

private:
    MainWindow& window_;
};

}  // namespace ww
